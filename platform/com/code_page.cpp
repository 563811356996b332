#include "platform/com/code_page.h"

#include "platform/com/utf8_char.h"

#include <algorithm>
#include <array>
#include <limits>

namespace platform::com {

namespace {

// The UTF-16 forms of 0x80..0x9F; the rest of the code page equals its Latin-1 value.
constexpr std::array<char16_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ToWide(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighBlock[byte - 0x80] : char16_t{byte};
}

// The code page 1252 byte of a character, when it has one.
bool AnsiForm(char32_t code, char& byte) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        byte = static_cast<char>(code);
        return true;
    }
    for (std::size_t i = 0; i < kHighBlock.size(); ++i) {
        if (kHighBlock[i] == code) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

char ToAnsi(char32_t code) {
    char byte = '?';
    return AnsiForm(code, byte) ? byte : '?';
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one well-formed UTF-8 sequence at text[pos]; its length, or 0 when malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& code) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - pos < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(next))
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::u16string AnsiToWide(std::string_view ansi) {
    std::u16string wide(ansi.size(), u'\0');
    for (std::size_t i = 0; i < ansi.size(); ++i)
        wide[i] = ToWide(static_cast<unsigned char>(ansi[i]));
    return wide;
}

std::string WideToAnsi(std::u16string_view wide) {
    // Written in place: a text never grows, and a surrogate pair shrinks it by one.
    std::string ansi(wide.size(), '\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (unit < 0x80) {
            ansi[n++] = static_cast<char>(unit);
            continue;
        }
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() &&
                          wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
        if (pair)
            ++i;
        ansi[n++] = pair ? '?' : ToAnsi(unit);
    }
    ansi.resize(n);
    return ansi;
}

bool WideToAnsiExact(std::u16string_view wide, std::string& ansi) {
    ansi.clear();
    ansi.reserve(wide.size());
    for (const char16_t unit : wide) {
        char byte = '\0';
        // A surrogate, paired or not, has no form in the code page.
        if (!AnsiForm(unit, byte)) {
            // The part converted may be a secret's: it is overwritten, not only dropped.
            std::fill(ansi.begin(), ansi.end(), '\0');
            ansi.clear();
            return false;
        }
        ansi += byte;
    }
    return true;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string utf8;
    utf8.reserve(ansi.size());
    for (char byte : ansi)
        AppendUtf8(utf8, ToWide(static_cast<unsigned char>(byte)));
    return utf8;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    // ASCII, the whole of most texts, is the same in both.
    std::size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
        ++ascii;
    if (ascii == utf8.size())
        return std::string(utf8);
    std::string ansi(utf8.substr(0, ascii));
    ansi.reserve(utf8.size());
    for (std::size_t pos = ascii; pos < utf8.size();) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(utf8, pos, code);
        ansi += length > 0 ? ToAnsi(code) : '?';
        pos += length > 0 ? length : 1;
    }
    return ansi;
}

BSTR AnsiToBstr(std::string_view ansi) {
    const std::u16string wide = AnsiToWide(ansi);
    if (wide.size() > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string BstrToAnsi(BSTR bstr) {
    return WideToAnsi(std::u16string_view(bstr != nullptr ? bstr : u"", SysStringLen(bstr)));
}

} // namespace platform::com
