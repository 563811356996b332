// "___StatusBar": the client's status line.
#include "functions/builtins/status_bar_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/text_scan.h"
#include "functions/framework/pubfunc_callsource.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <string>

int CStatusBar_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const int source = pubfunc_callsource(text);
    // Of the call-source keywords only "check_cond3" goes on; the others are refused before the
    // client is looked at.
    if (source >= 0 && source != kCallSourceCheckCond3)
        return -1;
    ISession* session = GetUser();
    // Without a client there is no status line to set; callers such as the import go on.
    if (session == nullptr || !session->HasUserInteraction())
        return 0;
    if (source == kCallSourceCheckCond3)
        return session->UISetStatusBar("3", nullptr, nullptr, true);
    const char* status = skipspace(argument != nullptr ? argument : "");
    // The second character is read only after a digit was found, so an empty status is not read
    // past its end. "2" is passed on as a state, while "12" is treated as text.
    const bool stateDigit = status[0] >= '0' && status[0] <= '3' && status[1] == '\0';
    if (stateDigit)
        return session->UISetStatusBar(status, nullptr, nullptr, true);
    CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(as_vtl_db_wd(context), status)));
    // shown has to point to writable characters, which a literal does not offer; without a
    // substituted text the status line is set to an empty one.
    char none[] = "";
    char* shown = substituted.get() != nullptr ? substituted.get() : none;
    return session->UISetStatusBar(unquote(shown), nullptr, nullptr, true);
}
