// Built-in functions that are one client command each.
#include "functions/builtins/client_command_funcs.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

namespace {

constexpr int kRefused = -1;

// The command with the context's objects and the substituted argument: the client's result;
// -1 without a tagged context or for an empty text. A download the client made is logged.
int ContextCommand(CPublicFuncVTL& function, VTL_DB_WD* context, const char* argument,
                   const char* command, bool download) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = function.GetUser();
    if (wd == nullptr || session == nullptr)
        return kRefused;
    const CAutoCharPtr text(heap_text_failure_as_none(function.Substitute(wd, argument)));
    if (empty(text.get()))
        return kRefused;
    const int result = session->UICommand(wd->getIFolder(), wd->getISelection(),
                                          wd->getIRecordBuffer(), command, text.get());
    if (download && result == 0)
        // The client has the file whatever becomes of the log row; a refused row is in the
        // error log.
        (void)session->WriteLog(wd, LogEvent::kFileDownload, text.get());
    return result;
}

} // namespace

int CInfoDialog_PubFunc::Execute(VTL_DB_WD*, const char*, const char*) {
    ISession* session = GetUser();
    return session != nullptr ? session->UICommand(nullptr, nullptr, nullptr, "InfoDialog", "")
                              : kRefused;
}

int COpenHelp_PubFunc::Execute(VTL_DB_WD* context, const char*, const char* text) {
    return CallPublic(context, "___Shell", "shellExecute(open '$(HELPFILE)')", text);
}

int CShowWebViewWindow_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    return ContextCommand(*this, context, argument, "ShowWebViewWindow", false);
}

int CCopyFilesToLocal_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    return ContextCommand(*this, context, argument, "CopyFilesToLocal", true);
}
