#include "database/db_obj_def_basetable.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"

namespace {

// The record writes come with the base-table statements; until then each refuses.
HRESULT NotBuilt(const char* operation) {
    errplog(2150, "CDBObjDefBasetable::%s: base-table statements are not available", operation);
    return E_FAIL;
}

} // namespace

CDBObjDefBasetable::CDBObjDefBasetable(const CComBSTR& name, CVantrelFolder* folder)
    : CDBObjDef(name, folder) {
    const std::unique_ptr<CVantrelConnection> connection = NewConnection();
    const std::string text = m_name.ToAnsi();
    const CRemoteDBUtils parts(text.c_str(), connection->GetDatabaseName().c_str(),
                               connection->GetServerName().c_str());
    const std::string rewritten = empty_str(parts.GetOwner())
                                      ? parts.GetObjectName()
                                      : parts.GetOwner() + "." + parts.GetObjectName();
    m_name = CComBSTR(std::string_view(rewritten));
}

int CDBObjDefBasetable::DBDataSyncConvertBasetabKey2FolderKey(std::string baseTable, std::string&) {
    return BaseTableInViewDef(baseTable) ? 1 : 0;
}

BOOL CDBObjDefBasetable::BaseTableInViewDef(const std::string& baseTable) {
    return baseTable == m_name.ToAnsi() ? TRUE : FALSE;
}

HRESULT CDBObjDefBasetable::GetDBKeyFieldNames(CComBSTR& names) {
    const std::unique_ptr<CVantrelConnection> connection = NewConnection();
    connection->Reconnect();
    return connection->GetDBKeyFieldNames(names, m_name.ToAnsi());
}

int CDBObjDefBasetable::GetTableNames(std::vector<std::string>& names) {
    names.push_back(m_name.ToAnsi());
    return static_cast<int>(names.size());
}

HRESULT CDBObjDefBasetable::Insert(IRecordBuffer*, CDMLStmtList&) {
    return NotBuilt("Insert");
}

HRESULT CDBObjDefBasetable::Update(IRecordBuffer*, CDMLStmtList&) {
    return NotBuilt("Update");
}

HRESULT CDBObjDefBasetable::Delete(IRecordBuffer*, CDMLStmtList&) {
    return NotBuilt("Delete");
}

int CDBObjDefBasetable::ConvertKey(const std::string&, const std::string& baseKey,
                                   std::string& folderKey) {
    folderKey = baseKey;
    return 0;
}
