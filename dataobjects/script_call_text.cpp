// The texts of the folder's and the record's calls into the system's functions.
#include "dataobjects/script_call_text.h"

#include "platform/com/code_page.h"

namespace dataobjects {

std::optional<std::string> AnsiOrNull(BSTR text) {
    if (text == nullptr)
        return std::nullopt;
    return platform::com::BstrToAnsi(text);
}

const char* TextOrNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

HRESULT ConditionAnswer(int answer, VARIANT_BOOL* value) {
    switch (answer) {
    case 1:
        *value = VARIANT_TRUE;
        return S_OK;
    case 0:
        *value = VARIANT_FALSE;
        return S_OK;
    default:
        return E_FAIL;
    }
}

} // namespace dataobjects
