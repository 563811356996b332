#pragma once
// CDBObjDef: the database object definition of a folder, for the base table or view the folder
// shows: its primary-key names and base tables, the statements of a record write, and the answers
// of the change-journal sync. NewCDBObjDef makes the kind that fits the object. A definition keeps
// only its name and its folder (not owned; the folder owns the definition); each operation that
// needs the database makes its own connection handle. Used on the folder's thread.

#include "platform/com/com_bstr.h"

#include <memory>
#include <string>
#include <vector>

class CDMLStmtList;
struct ISession;
class CVantrelConnection;
struct IDBFolder;
class QEL_TOKEN;
struct IRecordBuffer;

class CDBObjDef {
public:
    // Copies the name (a copy that runs out of memory is thrown as the long E_OUTOFMEMORY).
    CDBObjDef(const CComBSTR& name, IDBFolder* folder);
    CDBObjDef(const CDBObjDef&) = delete;
    CDBObjDef& operator=(const CDBObjDef&) = delete;

    // Non-zero when a change of the base table recorded in the change journal concerns this
    // object; key is then rewritten into the folder's key text.
    virtual int DBDataSyncConvertBasetabKey2FolderKey(std::string baseTable, std::string& key) = 0;
    // Whether the name is this object or one of the base tables that it writes.
    virtual BOOL BaseTableInViewDef(const std::string& baseTable) = 0;
    virtual ~CDBObjDef() = default;
    // 1 for a base table, 0 for a view.
    virtual int IsBasetable() = 0;
    // The primary-key field names of the object, joined by commas.
    virtual HRESULT GetDBKeyFieldNames(CComBSTR& names) = 0;
    // Appends the names of the base tables that the object writes; the vector's size.
    virtual int GetTableNames(std::vector<std::string>& names) = 0;
    // Append the statements that insert, update or delete the record.
    virtual HRESULT Insert(IRecordBuffer* record, CDMLStmtList& list) = 0;
    virtual HRESULT Update(IRecordBuffer* record, CDMLStmtList& list) = 0;
    virtual HRESULT Delete(IRecordBuffer* record, CDMLStmtList& list) = 0;
    // The folder's key text for a key text of the base table; 0 on success.
    virtual int ConvertKey(const std::string& baseTable, const std::string& baseKey,
                           std::string& folderKey) = 0;

    CComBSTR GetName() const { return m_name; }
    // The folder's session, or null.
    ISession* GetUser() const;
    // The folder's database trace mask; 0 without a session.
    int GetTraceFlags() const;
    // A new key value for the key column QELKEY from the connection's key generator, written with
    // five decimals in the C locale ("1234.00000"): 0; -1 when the generator fails (key
    // unchanged) or on an exception (reported, code 2143).
    int GetQELKEY(CVantrelConnection& connection, CComBSTR& key);
    // Moves the scanner from the start of one item of a key text "F=v AND G='w' AND ..." to the
    // first token of the next (an AND inside quotes does not count); the end of the text when
    // there is none. 1, or 0 after an exception (code 2130).
    int GetNextField(QEL_TOKEN& scanner);
    // Whether a change of the base table with that key touches the record: its key condition
    // holds the folder's form of the key. FALSE when the base table is not written by this object
    // (the record is not read) or on an exception (code 2078).
    BOOL CheckRecbuf4BasetabAndKey(IRecordBuffer* record, const std::string& baseTable,
                                   const std::string& key);
    // 0 when the name's object part is a view, 1 a table, -2 neither (or no folder, or no
    // connection), -3 when the catalogue cannot be read, -1 after an exception (reported, code
    // 2006).
    static int ObjectIsView(const CComBSTR& name, IDBFolder* folder);

protected:
    // A connection handle of the folder's session on the folder's connection entry.
    std::unique_ptr<CVantrelConnection> NewConnection() const;
    // Rewrites the name to "owner.object", or "object" without an owner, as read with the
    // connection's database and server as defaults; an exception passes to the caller.
    void DropServerAndDatabase();

    CComBSTR m_name;
    IDBFolder* m_folder;
};

// The definition of the object for the folder, owned by the caller; null for an empty name and
// for an object that is neither a view nor a table (logged, codes 2120 and 2121). An exception
// while a definition is made passes to the caller.
std::unique_ptr<CDBObjDef> NewCDBObjDef(const CComBSTR& name, IDBFolder* folder);
