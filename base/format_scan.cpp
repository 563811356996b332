#include "base/format_scan.h"

#include "base/number_text.h"
#include "platform/os/locale_info.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kNoLimit = static_cast<size_t>(-1);
// The longest number text that e, f and g collect.
constexpr size_t kFloatChars = 63;

bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int digit_value(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'z')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

char decimal_separator() {
    char separator[8];
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) != 0
               ? separator[0]
               : '.';
}

// Reads an integer of at most limit characters: sign, for x and i an optional "0x", digits of
// the conversion's base (i: "0x" hexadecimal, a leading 0 octal, else decimal).
bool scan_integer(const char*& p, size_t limit, char conversion, unsigned long long& value) {
    size_t n = 0;
    bool negative = false;
    if (n < limit && (p[n] == '+' || p[n] == '-')) {
        negative = p[n] == '-';
        ++n;
    }
    int base = conversion == 'o' ? 8 : conversion == 'x' ? 16 : conversion == 'i' ? 0 : 10;
    if ((base == 16 || base == 0) && n + 2 < limit && p[n] == '0' &&
        (p[n + 1] == 'x' || p[n + 1] == 'X') && digit_value(p[n + 2], 16) >= 0) {
        n += 2;
        base = 16;
    } else if (base == 0) {
        base = n < limit && p[n] == '0' ? 8 : 10;
    }
    const size_t first_digit = n;
    unsigned long long result = 0;
    for (int d; n < limit && (d = digit_value(p[n], base)) >= 0; ++n)
        result = result * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (n == first_digit)
        return false;
    p += n;
    value = negative ? 0 - result : result;
    return true;
}

size_t count_digits(const char* p, size_t from, size_t limit) {
    size_t n = from;
    while (n < limit && p[n] >= '0' && p[n] <= '9')
        ++n;
    return n;
}

// Collects a decimal number of at most limit characters (sign, digits, point or the locale's
// separator, digits, exponent) into text.
bool scan_float(const char*& p, size_t limit, char separator, char* text) {
    if (limit > kFloatChars)
        limit = kFloatChars;
    size_t n = 0;
    if (n < limit && (p[n] == '+' || p[n] == '-'))
        ++n;
    const size_t mantissa = n;
    n = count_digits(p, n, limit);
    size_t digits = n - mantissa;
    if (n < limit && (p[n] == '.' || p[n] == separator)) {
        const size_t point = n + 1;
        n = count_digits(p, point, limit);
        digits += n - point;
    }
    if (digits == 0)
        return false;
    if (n < limit && (p[n] == 'e' || p[n] == 'E')) {
        size_t k = n + 1;
        if (k < limit && (p[k] == '+' || p[k] == '-'))
            ++k;
        const size_t exponent_end = count_digits(p, k, limit);
        if (exponent_end > k)
            n = exponent_end;
    }
    std::memcpy(text, p, n);
    text[n] = '\0';
    p += n;
    return true;
}

// Whether c belongs to the set between begin and end ("a-z" is a range).
bool in_set(const char* begin, const char* end, char c) {
    for (const char* s = begin; s < end; ++s) {
        if (s + 2 < end && s[1] == '-') {
            if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(s[0]) &&
                static_cast<unsigned char>(c) <= static_cast<unsigned char>(s[2]))
                return true;
            s += 2;
        } else if (*s == c) {
            return true;
        }
    }
    return false;
}

void store_integer(void* destination, bool is_short, unsigned long long value) {
    if (is_short) {
        const std::uint16_t v = static_cast<std::uint16_t>(value);
        std::memcpy(destination, &v, sizeof v);
    } else {
        const std::uint32_t v = static_cast<std::uint32_t>(value);
        std::memcpy(destination, &v, sizeof v);
    }
}

// One conversion of the format: "%", "*", width, size letters, conversion letter, and for "["
// its set.
struct Conversion {
    bool suppress = false;
    size_t width = 0; // 0: none given
    bool is_short = false;
    char letter = '\0';
    bool invert = false;
    const char* set_begin = nullptr;
    const char* set_end = nullptr;
};

// Reads the conversion behind a "%" at f; returns the format position behind it.
const char* parse_conversion(const char* f, Conversion& c) {
    c.suppress = *f == '*';
    if (c.suppress)
        ++f;
    for (; *f >= '0' && *f <= '9'; ++f)
        c.width = c.width < 100000 ? c.width * 10 + static_cast<size_t>(*f - '0') : c.width;
    for (; *f && std::strchr("hNlLF", *f); ++f)
        c.is_short = c.is_short || *f == 'h' || *f == 'N';
    c.letter = *f;
    if (c.letter == '\0')
        return f;
    ++f;
    if (c.letter >= 'A' && c.letter <= 'Z') {
        if (c.letter != 'E' && c.letter != 'G' && c.letter != 'X')
            c.is_short = false;
        c.letter = static_cast<char>(c.letter - 'A' + 'a');
    }
    if (c.letter == '[') {
        c.invert = *f == '^';
        c.set_begin = c.invert ? f + 1 : f;
        c.set_end = c.set_begin;
        while (*c.set_end && *c.set_end != ']')
            ++c.set_end;
        f = *c.set_end ? c.set_end + 1 : c.set_end;
    }
    return f;
}

enum class Outcome { kStored, kNotStored, kFailed };

// Runs one conversion on the input at p (moved behind what it consumed).
Outcome convert(const Conversion& c, const char* input, const char*& p, void* destination) {
    const bool store = !c.suppress && destination != nullptr;
    if (c.letter != 'c' && c.letter != '[' && c.letter != 'n')
        while (is_white(*p))
            ++p;
    const size_t limit = c.width > 0 ? c.width : kNoLimit;
    if (c.letter == 'n') {
        if (store)
            store_integer(destination, c.is_short, static_cast<unsigned long long>(p - input));
        return Outcome::kNotStored;
    }
    if (c.letter == '\0')
        return Outcome::kFailed;
    if (std::strchr("dioux", c.letter)) {
        unsigned long long value = 0;
        if (!scan_integer(p, limit, c.letter, value))
            return Outcome::kFailed;
        if (store)
            store_integer(destination, c.is_short, value);
    } else if (std::strchr("efg", c.letter)) {
        char text[kFloatChars + 1];
        if (!scan_float(p, limit, decimal_separator(), text))
            return Outcome::kFailed;
        const double value = locale_atof(text);
        if (store)
            std::memcpy(destination, &value, sizeof value);
    } else if (c.letter == 'c') {
        const size_t count = c.width > 0 ? strnlen(p, c.width) : (*p ? 1 : 0);
        if (count == 0)
            return Outcome::kFailed;
        if (store)
            std::memcpy(destination, p, count);
        p += count;
    } else if (c.letter == 's' || c.letter == '[') {
        size_t count = 0;
        while (count < limit && p[count] &&
               (c.letter == 's' ? !is_white(p[count])
                                : in_set(c.set_begin, c.set_end, p[count]) != c.invert))
            ++count;
        if (count == 0)
            return Outcome::kFailed;
        if (store) {
            std::memcpy(destination, p, count);
            static_cast<char*>(destination)[count] = '\0';
        }
        p += count;
    } else {
        return Outcome::kFailed;
    }
    return store ? Outcome::kStored : Outcome::kNotStored;
}

} // namespace

int str_scanf(const char* input, const char* format, void* destination, char** end) {
    int stored = 0;
    const char* p = input;
    for (const char* f = format; input != nullptr && f != nullptr && *f;) {
        if (is_white(*f)) {
            while (is_white(*f))
                ++f;
            while (is_white(*p))
                ++p;
        } else if (*f != '%' || f[1] == '%') {
            f += *f == '%' ? 1 : 0;
            if (*p != *f)
                break;
            ++p;
            ++f;
        } else {
            Conversion conversion;
            f = parse_conversion(f + 1, conversion);
            const Outcome outcome = convert(conversion, input, p, destination);
            if (outcome == Outcome::kFailed)
                break;
            stored += outcome == Outcome::kStored ? 1 : 0;
        }
    }
    if (end != nullptr)
        *end = const_cast<char*>(p);
    return stored;
}
