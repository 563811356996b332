// "___ExecuteSQL": an SQL script file on the default connection.
#include "functions/builtins/execute_sql_func.h"

#include "base/file_ops.h"
#include "base/heap_text.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "functions/builtins/builtin_log.h"
#include "functions/builtins/sql_script.h"
#include "interfaces/session.h"
#include "script/format_letters.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kLogCode = 3631;
constexpr int kNameSize = 256;
constexpr int kNameDoesNotFit = -2;
constexpr int kReadError = -1;
constexpr int kNoConnection = -2;
constexpr int kStatementFailed = -3;

} // namespace

int CExecuteSQL_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (session == nullptr)
        return kReadError;
    const std::string title = GetText("VTL4980");
    const SubstitutionResult substituted = Substitute(wd, argument);
    if (substituted.failed()) {
        // The script to run is not known: nothing is run.
        builtins::LogCallLine(kLogCode, session, wd, "___ExecuteSQL:ReadError\"%s\"", argument);
        return kReadError;
    }
    std::string start = substituted.textOr(std::nullopt).value_or("");
    if (start.empty()) {
        start = session->GetEnvString("PRGPATH");
        if (!start.empty())
            fmt_apply(start, "|+");
        start += "*.sql";
    }

    CVantrelConnection connection(session, database::kDefaultConnectionName);
    // A name that does not fit the dialog's buffer is refused as a chosen one that does not fit.
    char name[kNameSize] = {};
    int chosen = kNameDoesNotFit;
    if (start.size() < sizeof name) {
        std::memcpy(name, start.c_str(), start.size() + 1);
        chosen = session->OpenFileDialog(name, kNameSize, title.c_str());
    }
    if (chosen == kNameDoesNotFit) {
        builtins::LogCallLine(kLogCode, session, wd, "___ExecuteSQL:ReadError\"%s\"",
                              start.c_str());
        return kReadError;
    }
    // Cancelled, or nobody to ask.
    if (chosen != 0)
        return 0;

    const std::unique_ptr<char, void (*)(void*)> script(f_readall(name), mem_free);
    if (script == nullptr) {
        builtins::LogCallLine(kLogCode, session, wd, "___ExecuteSQL:ReadError\"%s\"", name);
        return kReadError;
    }
    if (!connection.IsConnected() && !connection.Reconnect()) {
        builtins::LogCallLine(kLogCode, session, wd,
                              "___ExecuteSQL: could not connect to default DB");
        return kNoConnection;
    }
    int result = 0;
    for (const std::string& statement : builtins::SplitSqlScript(script.get())) {
        // Each value a statement takes in enters it as an SQL literal. A statement whose values
        // could not be read or carried is never run in part: it fails, and the script goes on
        // with the next.
        const SubstitutionResult text =
            Substitute(wd, statement.c_str(), SubstLineKind::SqlStatement);
        if (text.failed()) {
            result = kStatementFailed;
            continue;
        }
        const std::string run = builtins::StatementText(text.textOr(std::nullopt).value_or(""));
        if (run.empty())
            continue;
        if (connection.ExecuteSQLCommand(CComBSTR(std::string_view(run))) != S_OK)
            result = kStatementFailed;
    }
    return result;
}
