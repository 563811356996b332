#pragma once
// CRemoteDBUtils: a qualified name server.database.owner.object of one to four parts (brackets
// kept), read from a text or a running token stream, with the caller's default database and server.
// A part left out behind a dot stays empty and makes the name incomplete. Value object; copies.

#include <string>

class QEL_TOKEN;

class CRemoteDBUtils {
public:
    // Reads a name from the start of text (null is the empty text).
    CRemoteDBUtils(const char* text, const char* defaultDatabase, const char* defaultServer);
    // Reads a name from the stream's current token; the stream is left on the first token after
    // the name.
    CRemoteDBUtils(QEL_TOKEN* stream, const char* defaultDatabase, const char* defaultServer);
    virtual ~CRemoteDBUtils() = default;

    std::string GetServer() const { return m_server; }
    std::string GetDatabase() const { return m_database; }
    std::string GetOwner() const { return m_owner; }
    std::string GetObjectName() const { return m_object; }
    // The name exactly as written, from its first part to its last.
    std::string GetRest() const { return m_nameText; }
    std::string GetDefaultDatabase() const { return m_defaultDatabase; }
    std::string GetDefaultServer() const { return m_defaultServer; }

    // False when a dot is followed by no part (another dot, or the end of the text): callers
    // refuse such a name. A text without any name is complete and empty.
    bool IsComplete() const { return m_complete; }
    // True when none of server, database, owner and object is blank.
    bool IsFullyQualified() const;
    // Removes one pair of square brackets that encloses the whole text.
    static void StripBrackets(std::string& text);
    // Fills this name's missing server, database and owner from the other name and returns this
    // name in dotted form.
    std::string QualifyLike(const char* other);
    // True when the other name has a server or database part that differs (case-sensitively)
    // from this object's default server or database.
    bool IsRemote(const char* other) const;

private:
    void Read(QEL_TOKEN& stream);

    std::string m_server;
    std::string m_database;
    std::string m_owner;
    std::string m_object;
    std::string m_nameText;
    std::string m_defaultDatabase;
    std::string m_defaultServer;
    bool m_complete = true;
};
