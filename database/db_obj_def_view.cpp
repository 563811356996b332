#include "database/db_obj_def_view.h"

#include "base/error_log.h"

namespace {

// Logs that the operation needs the view's definition, which is not read yet.
void NotRead(const char* operation) {
    errplog(2150, "CDBObjDefView::%s: view definitions are not available", operation);
}

} // namespace

CDBObjDefView::CDBObjDefView(const CComBSTR& name, CVantrelFolder* folder)
    : CDBObjDef(name, folder) {}

int CDBObjDefView::DBDataSyncConvertBasetabKey2FolderKey(std::string, std::string&) {
    NotRead("DBDataSyncConvertBasetabKey2FolderKey");
    return 0;
}

BOOL CDBObjDefView::BaseTableInViewDef(const std::string&) {
    NotRead("BaseTableInViewDef");
    return FALSE;
}

HRESULT CDBObjDefView::GetDBKeyFieldNames(CComBSTR&) {
    NotRead("GetDBKeyFieldNames");
    return E_FAIL;
}

int CDBObjDefView::GetTableNames(std::vector<std::string>&) {
    NotRead("GetTableNames");
    return -1;
}

HRESULT CDBObjDefView::Insert(IRecordBuffer*, CDMLStmtList&) {
    NotRead("Insert");
    return E_FAIL;
}

HRESULT CDBObjDefView::Update(IRecordBuffer*, CDMLStmtList&) {
    NotRead("Update");
    return E_FAIL;
}

HRESULT CDBObjDefView::Delete(IRecordBuffer*, CDMLStmtList&) {
    NotRead("Delete");
    return E_FAIL;
}

int CDBObjDefView::ConvertKey(const std::string&, const std::string&, std::string&) {
    NotRead("ConvertKey");
    return -1;
}
