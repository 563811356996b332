// "___OpenGUIViewWindow": the context's record in a view of the client.
#include "functions/builtins/open_gui_view_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

int COpenGUIViewWindow_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kFailed = -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (empty(argument) || wd == nullptr || wd->getIRecordBuffer() == nullptr || session == nullptr)
        return kFailed;
    char* substituted = heap_text_failure_as_none(Substitute(wd, argument));
    if (empty(substituted)) {
        str_free(&substituted);
        return kFailed;
    }
    char* cursor = substituted;
    const char* name = getnextarg(&cursor);
    // Only the word "-modal" itself, in any case, asks for a modal view; a longer word is a name.
    const bool modal = name != nullptr && strcasecmp(name, "-modal") == 0;
    if (modal)
        name = getnextarg(&cursor);
    int result = kFailed;
    if (empty(name)) {
        errplog(3890, "Error: ___OpenGUIViewWindow(%s): GUIViewName empty!", argument);
    } else {
        // Titled with the product headline.
        result = session->UIEditRecord(session->GetProductInfo(0).c_str(), name,
                                       wd->getIRecordBuffer(), modal);
    }
    str_free(&substituted);
    return result;
}
