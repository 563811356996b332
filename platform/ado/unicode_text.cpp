#include "platform/ado/unicode_text.h"

namespace platform::ado {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[i], moving i behind it.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes into out, which has room for utf8.size() units (UTF-8 never needs more); returns the
// number of units written.
size_t DecodeInto(std::string_view utf8, char16_t* out) {
    size_t n = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp < 0x10000) {
            out[n++] = static_cast<char16_t>(cp);
        } else {
            out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return n;
}

} // namespace

std::u16string Utf8ToWide(std::string_view utf8) {
    std::u16string out(utf8.size(), u'\0');
    out.resize(DecodeInto(utf8, out.data()));
    return out;
}

std::string WideToUtf8(std::u16string_view wide) {
    std::string out(wide.size(), '\0');
    size_t i = 0;
    // The common case, ASCII, is written in place.
    for (; i < wide.size() && wide[i] < 0x80; ++i)
        out[i] = static_cast<char>(wide[i]);
    if (i == wide.size())
        return out;
    out.resize(i);
    for (; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

BSTR Utf8ToBstr(std::string_view utf8) {
    // The common case, ASCII, takes one allocation and one pass.
    const UINT length = static_cast<UINT>(utf8.size());
    BSTR text = SysAllocStringLen(nullptr, length);
    if (!text)
        return nullptr;
    UINT i = 0;
    for (; i < length && static_cast<unsigned char>(utf8[i]) < 0x80; ++i)
        text[i] = static_cast<char16_t>(utf8[i]);
    if (i == length)
        return text;
    SysFreeString(text);
    const std::u16string wide = Utf8ToWide(utf8);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string BstrToUtf8(BSTR text) {
    return WideToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

} // namespace platform::ado
