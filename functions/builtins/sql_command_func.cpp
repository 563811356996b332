// "___YRQCmd": one SQL statement of a script.
#include "functions/builtins/sql_command_func.h"
#include "base/heap_text.h"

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
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, argument)));
    const std::string statement = builtins::StatementText(substituted.text());
    return session->ExecuteSQLCommand(wd, statement.c_str());
}
