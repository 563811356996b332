#include "platform/com/current_error.h"

#include "platform/com/code_page.h"
#include "platform/com/error_info.h"

namespace platform::com {

std::string CurrentErrorDescription() {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return "";
    BSTR description = nullptr;
    info->GetDescription(&description);
    SetErrorInfo(0, info);
    std::string text = BstrToAnsi(description);
    SysFreeString(description);
    return text;
}

} // namespace platform::com
