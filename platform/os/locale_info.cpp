#include "platform/os/locale_info.h"

#include "platform/os/text_buffer.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

namespace platform::os {
namespace {

// An nl_langinfo item of the calling thread's locale.
const char* thread_langinfo(nl_item item) {
    const locale_t current = uselocale(static_cast<locale_t>(0));
    return current == LC_GLOBAL_LOCALE ? nl_langinfo(item) : nl_langinfo_l(item, current);
}

// The locale's text in code page 1252: ASCII as it is, Latin-1 characters from a UTF-8 or
// ISO-8859-1 locale by their code; false for anything else.
bool to_ansi(const char* text, const char* codeset, std::string& out) {
    const bool utf8 = std::strcmp(codeset, "UTF-8") == 0;
    const bool latin1 = std::strcmp(codeset, "ISO-8859-1") == 0;
    out.clear();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80 || latin1) {
            out += static_cast<char>(*p);
        } else if (utf8 && (*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
            const unsigned code = ((*p & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            if (code < 0xA0)
                return false;
            out += static_cast<char>(code);
            ++p;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace
} // namespace platform::os

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size) {
    if (locale != LOCALE_USER_DEFAULT || type != LOCALE_SDECIMAL || size < 0)
        return 0;
    std::string text;
    if (!platform::os::to_ansi(platform::os::thread_langinfo(RADIXCHAR),
                               platform::os::thread_langinfo(CODESET), text) ||
        text.empty())
        return 0;
    return platform::os::CopyTextToBuffer(text, data, size);
}
