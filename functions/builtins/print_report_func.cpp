// "___Print": the client's reports.
#include "functions/builtins/print_report_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "dataobjects/named_record_buffer.h"
#include "functions/builtins/print_args.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

int CPrintReport_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr)
        return -1;
    // The record, folder and selection are exchanged in this copy, so the caller's context keeps
    // its own.
    VTL_DB_WD copy(*wd);
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, argument)));
    // A missing text parses to no words at all: the mode stays -1 and the call ends with 0.
    const builtins::PrintArgs args = builtins::ParsePrintArgs(substituted.get());
    if (args.mode < 0)
        return 0;
    if (args.flags & builtins::kPrintFixed) {
        if (args.fixedName.empty()) {
            errplog(3313, "___Print ... fixed=? : RecordBuffer-Name empty, (report canceled)");
            return 0;
        }
        NamedRecordBuffer* named = GetNamedRecordBuffers();
        CComPtr<IRecordBuffer> fixed;
        if (named == nullptr || named->Get(args.fixedName.c_str(), &fixed) != 0) {
            errplog(3313, "___Print ... fixed=%s : %s unknown, (report canceled)",
                    args.fixedName.c_str(), args.fixedName.c_str());
            return 0;
        }
        // The report's record is the named one; the folder stays the context's.
        const CComPtr<IVantrelFolder> folder = copy.getIFolder();
        copy.setIRecordBuffer(fixed);
        // Set after the record, so the folder taken above holds whatever the exchange of the
        // record did to it.
        copy.setIFolder(folder);
    }
    if (!(args.flags & builtins::kPrintMarked)) {
        // Without a view, or when the view gives no selection, the selection copied from the
        // context stays. "___PrintStl" relies on this: it passes "all", which clears the mark
        // flag, and a context without a view, so that the selection it built itself is the one
        // printed.
        if (IViewBase* view = copy.getIView()) {
            CComPtr<IVantrelSelection> shown;
            if (SUCCEEDED(view->get_Shown(view, &shown)) && shown != nullptr)
                copy.setISelection(shown);
        }
    }
    return session->UICommand(copy.getIFolder(), copy.getISelection(), copy.getIRecordBuffer(),
                              "CALL_LL_Report", builtins::PrintCommandArgument(args).c_str());
}
