#include "platform/os/string_compare.h"

#include "platform/com/code_page.h"

#include <cwchar>
#include <string>
#include <string_view>

namespace platform::os {
namespace {

std::string_view TextOf(LPCSTR text, int length) {
    return length < 0 ? std::string_view(text)
                      : std::string_view(text, static_cast<size_t>(length));
}

// The text as the C library's wide characters (every 1252 character lies in the 16-bit plane).
// A NUL inside ends the text for the collation, as it ends a C text.
std::wstring WideOf(std::string_view ansi) {
    const std::u16string wide = platform::com::AnsiToWide(ansi.substr(0, ansi.find('\0')));
    return std::wstring(wide.begin(), wide.end());
}

} // namespace
} // namespace platform::os

int CompareStringA(LCID locale, DWORD flags, LPCSTR text1, int length1, LPCSTR text2, int length2) {
    if (locale != LOCALE_USER_DEFAULT || flags != 0 || text1 == nullptr || text2 == nullptr)
        return 0;
    const std::string_view a = platform::os::TextOf(text1, length1);
    const std::string_view b = platform::os::TextOf(text2, length2);
    if (a == b)
        return CSTR_EQUAL;
    int order = std::wcscoll(platform::os::WideOf(a).c_str(), platform::os::WideOf(b).c_str());
    if (order == 0)
        order = a.compare(b);
    return order < 0 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}
