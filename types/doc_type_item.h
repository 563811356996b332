#pragma once
// CDTY_ITEM: the symbols of a document type as the document-type definitions read them ("Path3",
// "Ext0", "LINKFLD", ...), with the type's parents searched, and dty_keyname, which names a
// numbered key. Each accessor keeps the last value of its kind: the text it returns stays valid
// until the next read of the same kind. Used on the session's thread.

#include <string>

class CObjectModel;

// The key followed by the number in decimal: a negative number counts as 0, one of 1000 or more
// is taken modulo 1000 ("Path3", "Ext0", "Path999").
std::string dty_keyname(const char* key, int n);

class CDTY_ITEM {
public:
    explicit CDTY_ITEM(CObjectModel* objectModel) : m_objectModel(objectModel) {}
    virtual ~CDTY_ITEM() = default;
    CDTY_ITEM(const CDTY_ITEM&) = delete;
    CDTY_ITEM& operator=(const CDTY_ITEM&) = delete;

    // The value of the symbol key of the document type fileType or of its nearest parent that
    // has it, stored in result; "" when none has it (also for a null type or key). Points into
    // result.
    const char* GetKey(const char* fileType, const char* key, std::string& result);
    const char* GetInfo(const char* fileType);
    const char* GetInfoN(const char* fileType, int n);
    const char* GetPathN(const char* fileType, int n);
    const char* GetExtN(const char* fileType, int n);
    const char* GetPathFldN(const char* fileType, int n);
    const char* GetExtFldN(const char* fileType, int n);
    const char* GetLinkFld(const char* fileType);
    const char* GetNewPathN(const char* fileType, int n);
    // The key cut to 54 characters, followed by n as dty_keyname writes it.
    const char* GetKeyN(const char* fileType, const char* key, int n);

    CObjectModel* GetObjectModel() const { return m_objectModel; }

private:
    CObjectModel* const m_objectModel;
    std::string m_info;
    std::string m_infoN;
    std::string m_pathN;
    std::string m_extN;
    std::string m_pathFldN;
    std::string m_extFldN;
    std::string m_linkFld;
    std::string m_newPathN;
    std::string m_keyN;
};
