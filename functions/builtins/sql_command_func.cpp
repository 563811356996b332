// "___YRQCmd": one SQL statement of a script.
#include "functions/builtins/sql_command_func.h"

#include "base/auto_char_ptr.h"
#include "base/text_scan.h"
#include "functions/builtins/sql_script.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

int CSQLCommand_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr || empty(argument))
        return -1;
    // Each value the statement takes in enters it as an SQL literal; a value that cannot be read
    // or carried leaves no statement.
    const SubstitutionResult substituted = Substitute(wd, argument, SubstLineKind::SqlStatement);
    if (substituted.failed())
        return -1;
    const std::string statement =
        builtins::StatementText(substituted.textOr(std::nullopt).value_or(""));
    return session->ExecuteSQLCommand(wd, statement.c_str());
}
