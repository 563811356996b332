// "___ExportConfirm": the client's confirmation of an export, then its package.
#include "exchange/export_confirm_func.h"

#include "exchange/export_args.h"
#include "exchange/export_step.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

// Puts the user's decision between the collected export and its package: the dialog is handed the
// data object's name, and an answer of 0 lets the call go on to "___ExportExecute" with the same
// text.
int CExportConfirm_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const std::optional<exchange::ExportCall> call = exchange::StepCall(*this, context, argument);
    if (!call)
        return exchange::kStepRefused;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const LONG answer =
        GetUser()->UICommand(wd->getIFolder(), wd->getISelection(), wd->getIRecordBuffer(),
                             "ExportConfirmDlg", call->name.c_str());
    if (answer != 0)
        return answer;
    // Tested after the dialog, so the option skips the writing but not the user's answer.
    if (exchange::BeginsWithOption(call->rest, "-NoExecute"))
        return 0;
    const std::string next = exchange::NextCallArgument(call->name, call->rest);
    return CallPublic(wd, "___ExportExecute", next.c_str(), text);
}
