#pragma once
// CDBObjDefBasetable: the database object definition of a folder on a base table. Its name is the
// table's owner.object (or object) with server and database dropped. Same ownership and threads
// as CDBObjDef.

#include "database/db_obj_def.h"

class CDBObjDefBasetable : public CDBObjDef {
public:
    // Rewrites the name to its owner and object parts; an exception passes to the caller.
    CDBObjDefBasetable(const CComBSTR& name, CVantrelFolder* folder);

    // 1 when BaseTableInViewDef holds; the key stays as it is.
    int DBDataSyncConvertBasetabKey2FolderKey(std::string baseTable, std::string& key) override;
    // True when the table is the definition's name (exact, case-sensitive).
    BOOL BaseTableInViewDef(const std::string& baseTable) override;
    int IsBasetable() override { return 1; }
    // The table's primary-key columns as the connection reports them.
    HRESULT GetDBKeyFieldNames(CComBSTR& names) override;
    // Appends the definition's name.
    int GetTableNames(std::vector<std::string>& names) override;
    // The record writes of a base table are not built yet: E_FAIL with a line in the error log.
    HRESULT Insert(IRecordBuffer* record, CDMLStmtList& list) override;
    HRESULT Update(IRecordBuffer* record, CDMLStmtList& list) override;
    HRESULT Delete(IRecordBuffer* record, CDMLStmtList& list) override;
    // The base table's key text is the folder's: copied, 0.
    int ConvertKey(const std::string& baseTable, const std::string& baseKey,
                   std::string& folderKey) override;
};
