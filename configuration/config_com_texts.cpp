#include "configuration/config_com_texts.h"

#include "platform/com/code_page.h"

#include <string_view>

namespace configuration {

std::optional<std::string> BstrToConfigText(BSTR text) {
    const std::u16string_view wide(text == nullptr ? u"" : text, SysStringLen(text));
    std::string ansi = platform::com::WideToAnsi(wide);
    // A character without a 1252 form comes back as '?' and no longer matches.
    if (platform::com::AnsiToWide(ansi) != wide)
        return std::nullopt;
    return ansi;
}

HRESULT ReturnConfigText(const std::string& text, BSTR* out) {
    *out = platform::com::AnsiToBstr(text);
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

} // namespace configuration
