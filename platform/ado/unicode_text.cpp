#include "platform/ado/unicode_text.h"

#include "platform/com/utf8_char.h"

#include <cstdint>
#include <cstring>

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

// Widens every byte of text into one unit of out (room for text.size() units); true when all were
// ASCII, so that out holds the text's UTF-16 form. A text of at least eight bytes goes in blocks
// of eight, the last one overlapping its predecessor rather than leaving a rest. Each block is
// first copied into a local array, which out cannot overlap, so that the compiler widens it in a
// few instructions and tests its eight bytes at once.
bool WidenAscii(std::string_view text, char16_t* out) {
    constexpr size_t kBlock = 8;
    std::uint64_t seen = 0;
    const auto widen_block = [&](size_t at) {
        unsigned char block[kBlock];
        std::memcpy(block, text.data() + at, kBlock);
        std::uint64_t word;
        std::memcpy(&word, block, kBlock);
        seen |= word;
        for (size_t k = 0; k < kBlock; ++k)
            out[at + k] = block[k];
    };
    if (text.size() < kBlock) {
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char byte = static_cast<unsigned char>(text[i]);
            seen |= byte;
            out[i] = byte;
        }
    } else {
        for (size_t at = 0; at + kBlock < text.size(); at += kBlock)
            widen_block(at);
        widen_block(text.size() - kBlock);
    }
    return (seen & 0x8080808080808080u) == 0;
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
        com::AppendUtf8(out, cp);
    }
    return out;
}

BSTR Utf8ToBstr(std::string_view utf8) {
    // The common case, ASCII, takes one allocation and one pass.
    const UINT length = static_cast<UINT>(utf8.size());
    BSTR text = SysAllocStringLen(nullptr, length);
    if (!text)
        return nullptr;
    if (WidenAscii(utf8, text))
        return text;
    SysFreeString(text);
    const std::u16string wide = Utf8ToWide(utf8);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string BstrToUtf8(BSTR text) {
    return WideToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

} // namespace platform::ado
