/*
 * Reads a dotted name of up to four parts from a token stream and completes another name's gaps or
 * tests it for remoteness. Both constructors hand their stream to Read, which sets the parts, the
 * name text and the completeness flag. QualifyLike and IsRemote read the other name by building a
 * second object with the same defaults; QualifyLike changes this object, IsRemote does not.
 */
#include "database/remote_db_utils.h"

#include "base/text_scan.h"
#include "script/qel_token.h"

#include <cstring>

namespace {

constexpr int kMaxParts = 4;

bool IsSingle(QEL_TOKEN& stream, char c) {
    const char* token = stream.current();
    return stream.length() == 1 && token[0] == c;
}

} // namespace

CRemoteDBUtils::CRemoteDBUtils(const char* text, const char* defaultDatabase,
                               const char* defaultServer)
    : m_defaultDatabase(defaultDatabase ? defaultDatabase : ""),
      m_defaultServer(defaultServer ? defaultServer : "") {
    const char* input = text ? text : "";
    QEL_TOKEN stream(input, static_cast<unsigned>(std::strlen(input)), 0);
    Read(stream);
}

CRemoteDBUtils::CRemoteDBUtils(QEL_TOKEN* stream, const char* defaultDatabase,
                               const char* defaultServer)
    : m_defaultDatabase(defaultDatabase ? defaultDatabase : ""),
      m_defaultServer(defaultServer ? defaultServer : "") {
    if (stream)
        Read(*stream);
}

void CRemoteDBUtils::Read(QEL_TOKEN& stream) {
    std::string parts[kMaxParts];
    int count = 0;
    // The name text runs from first to end, both inside the stream's text: a part left out has
    // no token there, so its place is right behind the dot before it.
    const char* first = nullptr;
    const char* end = nullptr;
    // A pass fills one entry of parts and the count test stops at four: in a.b.c.d.e the fifth
    // part stays unread, with the stream on the dot before it.
    do {
        const char* behindDot = nullptr;
        if (IsSingle(stream, '.')) {
            behindDot = stream.current() + 1;
            stream.next();
        }
        if (IsSingle(stream, '[')) {
            stream.matchBrackets('[', ']');
        } else if (stream.length() == 0 || (behindDot != nullptr && IsSingle(stream, '.'))) {
            // The text ends, or another dot follows: the part stays empty. Behind a dot that
            // leaves the name incomplete; a text without any name is just empty.
            ++count;
            if (behindDot != nullptr) {
                m_complete = false;
                if (first == nullptr)
                    first = behindDot;
                end = behindDot;
            }
            if (stream.length() == 0)
                break;
            // In a do loop, continue goes to the condition below. For a..b the second dot is still
            // the current token there, so the next pass takes it as the dot before b.
            continue;
        }
        const char* token = stream.current();
        parts[count++].assign(token, stream.length());
        if (first == nullptr)
            first = token;
        end = token + stream.length();
        stream.next();
    } while (IsSingle(stream, '.') && count < kMaxParts);

    std::string* targets[kMaxParts] = {&m_server, &m_database, &m_owner, &m_object};
    // Parts are matched from the right, because a short name lacks its leading parts: db.dbo.t has
    // count 3, so db goes to index 4 - 3 + 0 = 1, the database, and t to index 3, the object.
    for (int i = 0; i < count; ++i)
        *targets[kMaxParts - count + i] = std::move(parts[i]);
    if (first != nullptr)
        m_nameText.assign(first, static_cast<size_t>(end - first));
}

bool CRemoteDBUtils::IsFullyQualified() const {
    return !empty_str(m_server) && !empty_str(m_database) && !empty_str(m_owner) &&
           !empty_str(m_object);
}

void CRemoteDBUtils::StripBrackets(std::string& text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
}

std::string CRemoteDBUtils::QualifyLike(const char* other) {
    const CRemoteDBUtils model(other, m_defaultDatabase.c_str(), m_defaultServer.c_str());
    std::string result;
    const std::pair<std::string*, const std::string*> parts[] = {
        {&m_server, &model.m_server}, {&m_database, &model.m_database}, {&m_owner, &model.m_owner}};
    for (const auto& [mine, theirs] : parts) {
        // A part this name already has wins, and what is filled in stays in this object: t
        // qualified like srv.db.dbo.x returns srv.db.dbo.t, and GetOwner gives dbo from then on.
        if (empty_str(*mine) && !empty_str(*theirs))
            *mine = *theirs;
        if (!empty_str(*mine))
            result += *mine + ".";
    }
    return result + m_object;
}

bool CRemoteDBUtils::IsRemote(const char* other) const {
    const CRemoteDBUtils name(other, m_defaultDatabase.c_str(), m_defaultServer.c_str());
    // A part the other name leaves out counts as the default, so a bare table name is not remote.
    const bool serverDiffers = !empty_str(name.m_server) && name.m_server != m_defaultServer;
    const bool databaseDiffers =
        !empty_str(name.m_database) && name.m_database != m_defaultDatabase;
    return serverDiffers || databaseDiffers;
}
