// The import's refusals, told to the user and the error log.
#include "exchange/import_refusal.h"

#include "base/error_log.h"
#include "exchange/export_step.h"
#include "interfaces/session.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/error_info.h"

namespace exchange {

namespace {

constexpr int kRefusalCode = 7501;
constexpr LONG kStopIcon = 0x10;

} // namespace

std::string RefusalReason(const CPublicFuncVTL& function, VTL_DB_WD* context, const char* textId,
                          const std::string& detail) {
    return MessageText(function, context, textId) + " " + detail;
}

void TellImportProblem(const CPublicFuncVTL& function, VTL_DB_WD* context, const char* titleId,
                       const std::string& reason, bool silent) {
    const std::string title = MessageText(function, context, titleId);
    errplog(kRefusalCode, "%s: %s", title.c_str(), reason.c_str());
    ISession* session = function.GetUser();
    if (session == nullptr)
        return;
    session->UISetStatusBar((title + ": " + reason).c_str(), "", "", true);
    if (!silent)
        session->UIMessageBox(reason.c_str(), title.c_str(), kStopIcon);
}

std::string ServerReason(const _com_error& error) {
    const std::string description = error.Description().ToAnsi();
    return description.empty() ? error.ErrorMessage() : description;
}

std::string CurrentErrorReason() {
    CComPtr<IErrorInfo> info;
    CComBSTR description;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr &&
        SUCCEEDED(info->GetDescription(&description)) && description.Length() > 0)
        return description.ToAnsi();
    return "the database gave no reason";
}

void TellImportRefusal(const CPublicFuncVTL& function, VTL_DB_WD* context,
                       const std::string& reason, bool silent) {
    TellImportProblem(function, context, "#TxIMP1102", reason, silent);
}

} // namespace exchange
