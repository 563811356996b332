// The staging tables of an import as folders of the session.
#include "exchange/staging_tables.h"

#include "database/connection_base.h"
#include "database/connection_factory.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "exchange/import_refusal.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"
#include "platform/dbserver/staging_table_name.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <strings.h>

namespace {

constexpr int kLogCode = 2071;

// Whether the table's result set names the column (letter case aside).
bool HasColumn(_Connection* connection, const std::string& table, const std::string& column) {
    _RecordsetPtr rows = database::RunText(connection, "SELECT * FROM " + table + " WHERE 1 = 0");
    const FieldsPtr fields = rows->GetFields();
    bool found = false;
    for (LONG i = 0, count = fields->GetCount(); i < count && !found; ++i)
        found = strcasecmp(fields->GetItem(CComVariant(i))->GetName().ToAnsi().c_str(),
                           column.c_str()) == 0;
    database::CloseIfOpen(rows);
    return found;
}

} // namespace

bool StagingTableExists(VTL_DB_WD* context, const std::string& name) {
    return exchange::StagingTableOpens(context, name).value_or(false);
}

namespace exchange {

std::optional<bool> StagingTableOpens(VTL_DB_WD* context, const std::string& name) {
    ISession* session = context != nullptr ? context->getCU() : nullptr;
    if (session == nullptr || name.empty())
        return false;
    // A table that was never loaded is not opened as a folder, whose failure would fill the
    // error log: the database's catalogue answers first.
    CVantrelConnection connection(session, database::kDefaultConnectionName);
    const int exists = connection.ObjectExists(name, CConnectionBase::kObjectTable);
    if (exists < 0)
        return std::nullopt;
    if (exists == 0)
        return false;
    CComPtr<IVantrelFolder> folder;
    if (SUCCEEDED(session->GetFolder(CComBSTR(std::string_view(name)), &folder)) &&
        folder != nullptr)
        return true;
    return std::nullopt;
}

std::string StagingTableNameOrEmpty(const std::string& name) {
    return platform::dbserver::IsStagingTableName(name) ? name : "";
}

bool AddMissingColumn(ISession& session, const std::string& table, const std::string& column,
                      const std::string& type, std::string& failure) {
    try {
        CVantrelConnection connection(&session, database::kDefaultConnectionName);
        _Connection* ado = connection.GetADOConnection();
        if (HasColumn(ado, table, column))
            return true;
        try {
            ado->Execute(
                CComBSTR(std::string_view("ALTER TABLE " + table + " ADD " + column + " " + type)),
                nullptr, adCmdText | adExecuteNoRecords);
        } catch (const _com_error&) {
            // Another session may have added it meanwhile.
            if (HasColumn(ado, table, column))
                return true;
            throw;
        }
        return true;
    } catch (const _com_error& error) {
        failure = ServerReason(error);
        session.ReportComError(error, kLogCode);
    }
    return false;
}

} // namespace exchange
