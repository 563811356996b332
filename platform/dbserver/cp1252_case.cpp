/*
 * Walks UTF-8 text one character at a time: Next decodes a code point and moves the index on,
 * Lower and Upper shift the letters that have a partner, and the public functions build mapping,
 * comparing and counting on these. Malformed input never stalls a walk, since each call of Next
 * consumes at least one byte. Mapping and comparing bypass the decoder where they meet plain
 * ASCII.
 */
#include "platform/dbserver/cp1252_case.h"

#include "platform/com/utf8_char.h"

#include <cstdint>
#include <cstring>

namespace platform::dbserver {

namespace {

// The code point of the UTF-8 sequence at i, moving i behind it; a malformed byte is returned
// as 0x110000 + its value, so that it folds to nothing and still orders consistently.
char32_t Next(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // A byte from 0x80 to 0xBF can only continue a sequence, so as a lead it gets length 0 and
    // counts as malformed, as does a sequence cut off by the text's end.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) {
        ++i;
        return 0x110000 + lead;
    }
    // The mask keeps the lead's payload bits, 0x1F for two bytes: 0xC5 0xA1 gives 5, then 5 * 64 +
    // 0x21 = 0x161.
    char32_t value = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        // Only the lead is consumed here, so a good character right behind a broken sequence is
        // still read.
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + lead;
        }
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return value;
}

char32_t Lower(char32_t c) {
    // 0xD7, the multiplication sign, sits amid the capitals and has no small form.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    switch (c) {
    case 0x160: // Š
    case 0x152: // Œ
    case 0x17D: // Ž
        return c + 1;
    case 0x178: // Ÿ
        return 0xFF;
    default:
        return c;
    }
}

char32_t Upper(char32_t c) {
    // ß (0xDF) lies below the range and stays as it is; 0xF7 is the division sign.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    switch (c) {
    case 0x161: // š
    case 0x153: // œ
    case 0x17E: // ž
        return c - 1;
    case 0xFF: // ÿ
        return 0x178;
    default:
        return c;
    }
}

// The text with each character mapped. The ASCII characters before the first other one, the
// whole of most texts, are mapped byte by byte in place.
template <typename MapCharacter> std::string Map(std::string_view text, MapCharacter map) {
    std::string out(text.size(), '\0');
    size_t i = 0;
    // The cast to char loses nothing because both maps keep ASCII within ASCII.
    for (; i < text.size() && static_cast<unsigned char>(text[i]) < 0x80; ++i)
        out[i] = static_cast<char>(map(static_cast<unsigned char>(text[i])));
    if (i == text.size())
        return out;
    out.resize(i);
    while (i < text.size()) {
        const size_t start = i;
        const char32_t c = Next(text, i);
        const char32_t mapped = map(c);
        if (mapped == c)
            out.append(text.substr(start, i - start)); // unchanged, malformed bytes included
        else
            com::AppendUtf8(out, mapped);
    }
    return out;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string UpperCase1252(std::string_view utf8) {
    return Map(utf8, [](char32_t c) { return Upper(c); });
}

std::string LowerCase1252(std::string_view utf8) {
    return Map(utf8, [](char32_t c) { return Lower(c); });
}

size_t CommonAsciiStart(std::string_view a, std::string_view b) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    size_t i = 0;
    while (i + sizeof(std::uint64_t) <= a.size() && i + sizeof(std::uint64_t) <= b.size()) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        // Testing x alone is enough, as y equals it by then. "Customer1" and "Customer2" share one
        // word and give 8.
        if (x != y || (x & kHighBits) != 0)
            break;
        i += sizeof(std::uint64_t);
    }
    return i;
}

int CompareNoCase1252(std::string_view a, std::string_view b) {
    a = WithoutTrailingBlanks(a);
    b = WithoutTrailingBlanks(b);
    size_t i = CommonAsciiStart(a, b);
    size_t j = i;
    // Both indexes stand on a character boundary, because the skipped start is ASCII. Order is by
    // folded code point, so é (0xE9) comes after z.
    while (i < a.size() && j < b.size()) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[j]);
        if (x < 0x80 && y < 0x80) { // the common case: ASCII on both sides
            const int lx = x >= 'A' && x <= 'Z' ? x + 0x20 : x;
            const int ly = y >= 'A' && y <= 'Z' ? y + 0x20 : y;
            if (lx != ly)
                return lx - ly;
            ++i;
            ++j;
            continue;
        }
        const char32_t cx = Lower(Next(a, i));
        const char32_t cy = Lower(Next(b, j));
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    // With one text used up, the shorter comes first: "ab" against "abc" gives 0 - 1 = -1.
    return (i < a.size()) - (j < b.size());
}

std::u32string FoldedCharacters(std::string_view utf8) {
    std::u32string out;
    // The byte count is an upper bound for the characters, so the string does not grow in the
    // loop.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        out += Lower(Next(utf8, i));
    return out;
}

size_t CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++count)
        Next(utf8, i);
    return count;
}

size_t BytesOfCharacters(std::string_view utf8, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < utf8.size(); ++n)
        Next(utf8, i);
    return i;
}

} // namespace platform::dbserver
