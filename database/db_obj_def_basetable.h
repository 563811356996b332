#pragma once
// CDBObjDefBasetable: the database object definition of a folder on a base table. Its name is the
// table's owner.object (or object) with server and database dropped. Same ownership and threads
// as CDBObjDef.

#include "database/db_obj_def.h"
#include "platform/com/com_ptr.h"

#include <string>

struct IVantrelFolder;

class CDBObjDefBasetable : public CDBObjDef {
public:
    // Rewrites the name to its owner and object parts; an exception passes to the caller.
    CDBObjDefBasetable(const CComBSTR& name, IDBFolder* folder);

    // 1 when BaseTableInViewDef holds; the key stays as it is.
    int DBDataSyncConvertBasetabKey2FolderKey(std::string baseTable, std::string& key) override;
    // True when the table is the definition's name (exact, case-sensitive).
    BOOL BaseTableInViewDef(const std::string& baseTable) override;
    int IsBasetable() override { return 1; }
    // The table's primary-key columns as the connection reports them.
    HRESULT GetDBKeyFieldNames(CComBSTR& names) override;
    // Appends the definition's name.
    int GetTableNames(std::vector<std::string>& names) override;
    // Appends "INSERT INTO name (columns) VALUES  (values)" of the record's non-empty fields
    // (GUIDs left out). A folder with a QELKEY column gives the record the list's key, or a new
    // one that the list keeps (0x8000C354 when none can be had). A number that does not fit its
    // column refuses the insert (DISP_E_OVERFLOW, logged); a char or varchar text longer than its
    // column is cut (logged). Failed calls and bad dates are thrown as long HRESULTs or COM
    // errors; nothing is appended after a failure.
    HRESULT Insert(IRecordBuffer* record, CDMLStmtList& list) override;
    // Appends "UPDATE name SET changed fields WHERE  their values as read AND the unmodified
    // keys", or nothing when no field changed. A value that cannot be written as the column holds
    // it (overflow, no date, a stored number that is no number) refuses the update (logged).
    // Exceptions pass to the caller.
    HRESULT Update(IRecordBuffer* record, CDMLStmtList& list) override;
    // Appends "DELETE FROM name WHERE " and the folder's key condition of the record; a numeric
    // key value that is no number refuses it (E_INVALIDARG, logged).
    HRESULT Delete(IRecordBuffer* record, CDMLStmtList& list) override;
    // The base table's key text is the folder's: copied, 0.
    int ConvertKey(const std::string& baseTable, const std::string& baseKey,
                   std::string& folderKey) override;

    // A copy of text with every single quote doubled; an empty text after a failure (logged).
    static CComBSTR ReplaceSingleQuotes(BSTR text);

private:
    static constexpr int kTraceStatements = 0x1;

    std::u16string Name() const;
    // The folder of the record, found through the record's folder interface (kept in
    // folderInterface); null when there is no record or it has no folder.
    static IDBFolder* RecordFolder(IRecordBuffer* record, CComPtr<IVantrelFolder>& folderInterface);
    // Writes the statement to the database trace when the statement traces are on.
    void TraceStatement(const std::u16string& statement) const;
    // Appends the statement of the kind with the definition's name, the record's KeyWhere and
    // the statement's log form (empty: the statement shows as it is).
    void AppendItem(IRecordBuffer* record, CDMLStmtList& list, const std::u16string& statement,
                    int kind, const std::u16string& logText = {}) const;
    // Gives a record of a folder with a QELKEY column the write's key: the list's, or a new one
    // that the list keeps. S_OK or 0x8000C354 (logged).
    HRESULT SetRecordKey(CVantrelConnection& connection, IRecordBuffer* record, CDMLStmtList& list);
};
