#pragma once
// CDBObjDefView: the database object definition of a folder on a view. The view's definition is
// not read yet: IsBasetable is 0 and every other operation answers its failure value (FALSE, 0,
// -1 or E_FAIL) with a line in the error log. Same ownership and threads as CDBObjDef.

#include "database/db_obj_def.h"

class CDBObjDefView : public CDBObjDef {
public:
    CDBObjDefView(const CComBSTR& name, CVantrelFolder* folder);

    int DBDataSyncConvertBasetabKey2FolderKey(std::string baseTable, std::string& key) override;
    BOOL BaseTableInViewDef(const std::string& baseTable) override;
    int IsBasetable() override { return 0; }
    HRESULT GetDBKeyFieldNames(CComBSTR& names) override;
    int GetTableNames(std::vector<std::string>& names) override;
    HRESULT Insert(IRecordBuffer* record, CDMLStmtList& list) override;
    HRESULT Update(IRecordBuffer* record, CDMLStmtList& list) override;
    HRESULT Delete(IRecordBuffer* record, CDMLStmtList& list) override;
    int ConvertKey(const std::string& baseTable, const std::string& baseKey,
                   std::string& folderKey) override;
};
