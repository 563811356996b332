// The staging tables of an import as folders of the session.
#include "exchange/staging_tables.h"

#include "database/connection_base.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/dbserver/staging_table_name.h"
#include "script/vtl_db_wd.h"

bool StagingTableExists(VTL_DB_WD* context, const std::string& name) {
    ISession* session = context != nullptr ? context->getCU() : nullptr;
    if (session == nullptr || name.empty())
        return false;
    // A table that was never loaded is not opened as a folder, whose failure would fill the
    // error log: the database's catalogue answers first.
    CVantrelConnection connection(session, database::kDefaultConnectionName);
    if (connection.ObjectExists(name, CConnectionBase::kObjectTable) != 1)
        return false;
    CComPtr<IVantrelFolder> folder;
    return SUCCEEDED(session->GetFolder(CComBSTR(std::string_view(name)), &folder)) &&
           folder != nullptr;
}

namespace exchange {

std::string StagingTableNameOrEmpty(const std::string& name) {
    return platform::dbserver::IsStagingTableName(name) ? name : "";
}

} // namespace exchange
