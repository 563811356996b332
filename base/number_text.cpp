#include "base/number_text.h"

#include "base/text_scan.h"
#include "platform/os/locale_info.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

unsigned hex_value(const char* text, int digits) {
    if (text == nullptr)
        return 0;
    if (text[0] == '0' && text[1] == 'x')
        text += 2;
    else if (text[0] == 'x')
        ++text;
    unsigned value = 0;
    for (int i = 0; i < digits && hex_digit(text[i]) >= 0; ++i)
        value = value * 16 + static_cast<unsigned>(hex_digit(text[i]));
    return value;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Which decimal separator the runtime library's conversion reads in this thread: "," when it
// reads "3,33" as 3.33, else "." when it reads "3.33" so, else the locale's own.
char understood_separator(char locale_separator) {
    if (std::atof("3,33") == 3.33)
        return ',';
    if (std::atof("3.33") == 3.33)
        return '.';
    return locale_separator;
}

} // namespace

int bounded_atoi(const char* text, const char** end) {
    if (end != nullptr)
        *end = text;
    if (text == nullptr)
        return 0;
    // strtoll holds a longer number at its own bounds, which lie beyond the int range.
    char* stop = nullptr;
    const long long number = std::strtoll(text, &stop, 10);
    if (end != nullptr)
        *end = stop;
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

bool word32_from_text(const char* text, std::uint32_t& word) {
    // strtoll holds a longer number at its own bounds, which lie beyond the range read here.
    const long long number = text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
    if (number < INT_MIN || number > static_cast<long long>(UINT32_MAX))
        return false;
    word = static_cast<std::uint32_t>(number);
    return true;
}

unsigned short hex4(const char* text) {
    return static_cast<unsigned short>(hex_value(text, 4));
}

unsigned char hex2(const char* text) {
    return static_cast<unsigned char>(hex_value(text, 2));
}

int dtofixed(double value, char* buffer, int width, int decimals) {
    if (decimals < 0)
        decimals = 0;
    // Decimals need at least "0." in front of them.
    if (!std::isfinite(value) || width < 1 || (decimals > 0 && decimals + 2 > width))
        return 1;
    if (value == 0)
        value = 0; // no sign for a negative zero
    // A double has at most 309 integer digits and 1074 decimals; any further decimals are zeros.
    constexpr int kExactDecimals = 1074;
    const int exact = decimals < kExactDecimals ? decimals : kExactDecimals;
    char text[1400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, exact);
    const long length = result.ptr - text;
    if (result.ec != std::errc() || length + (decimals - exact) > width)
        return 1;
    std::memcpy(buffer, text, static_cast<size_t>(length));
    std::memset(buffer + length, '0', static_cast<size_t>(decimals - exact));
    buffer[length + decimals - exact] = '\0';
    return 0;
}

int dtofield(char* buffer, const char* text, int width, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals >= width - 1)
        return 2;
    if (dtofixed(locale_atof(text), buffer, width, decimals) != 0)
        return 1;
    const size_t length = std::strlen(buffer);
    const size_t field = static_cast<size_t>(width);
    if (length < field) {
        std::memmove(buffer + field - length, buffer, length + 1);
        std::memset(buffer, ' ', field - length);
    }
    return 0;
}

double locale_atof(const char* text) {
    if (empty(text))
        return 0.0;
    char separator[8];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) == 0 ||
        separator[0] == '.')
        return std::atof(text);
    const char understood = understood_separator(separator[0]);

    char work[101];
    const size_t limit = sizeof work - 1;
    size_t n = 0;
    const char* p = text;
    while (is_white(*p))
        ++p;
    if (*p == '+' || *p == '-')
        work[n++] = *p++;
    while (n < limit && is_digit(*p))
        work[n++] = *p++;
    if (n < limit && (*p == '.' || *p == separator[0])) {
        work[n++] = understood;
        ++p;
        while (n < limit && is_digit(*p))
            work[n++] = *p++;
    }
    work[n] = '\0';
    return std::atof(work);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
