// "___ErrLog": a script's own line in the error log.
#include "functions/builtins/errlog_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

int CErrLog_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    if (empty(argument))
        return 1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    char* text = heap_text_failure_as_none(Substitute(wd, argument));
    // A substitution that gives nothing but blanks (an empty column, say) writes no line either.
    if (empty(text)) {
        str_free(&text);
        return 1;
    }
    ISession* session = GetUser();
    const int number = session ? session->GetSessionNumber() : 0;
    const int references = session ? static_cast<int>(session->GetReferenceCount()) : 0;
    if (wd != nullptr)
        errplog(99999, "(%d(%d):%s) %s", number, references, wd->getFolderName(), text);
    else
        errplog(99999, "(%d(%d)) %s", number, references, text);
    str_free(&text);
    return 0;
}
