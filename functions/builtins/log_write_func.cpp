// "___LogWrite": a script's own event-log entry.
#include "functions/builtins/log_write_func.h"
#include "base/heap_text.h"

#include "base/ansi_case.h"
#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <string>

// Substitutes the whole argument before splitting it, so a substituted value can supply the event
// name as well as the entry text. The first word becomes the upper-cased event and the remainder
// goes to the session's log writer.
int CLogWrite_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kRefused = -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr || empty(argument))
        return kRefused;
    // start and entry below point into this buffer, so it has to outlive the LogWrite call.
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, argument)));
    if (empty(substituted.get()))
        return kRefused;
    const char* start = skipspace(substituted.get());
    // "login  User came in" gives the event LOGIN and the entry "User came in"; a lone word gives
    // an empty entry.
    const std::size_t length = std::strcspn(start, " \t\r\n");
    std::string event(start, length);
    base::ansi_upper(event);
    const char* entry = skipspace(start + length);
    const int result = session->LogWrite(wd, event.c_str(), entry);
    if (result < 0)
        errplog(1, "___LogWrite: Error writing LogMessage \"%s\" (%d)", substituted.get(), result);
    return result;
}
