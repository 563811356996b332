#include "script/locale_dates.h"

#include "base/number_text.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Source positions in YYYYMMDD for each place of a locale date; 8 is the date separator.
constexpr int kLongMDY[10] = {4, 5, 8, 6, 7, 8, 0, 1, 2, 3};
constexpr int kLongDMY[10] = {6, 7, 8, 4, 5, 8, 0, 1, 2, 3};
constexpr int kLongYMD[10] = {0, 1, 2, 3, 8, 4, 5, 8, 6, 7};
constexpr int kShortMDY[8] = {4, 5, 8, 6, 7, 8, 2, 3};
constexpr int kShortDMY[8] = {6, 7, 8, 4, 5, 8, 2, 3};
constexpr int kShortYMD[8] = {2, 3, 8, 4, 5, 8, 6, 7};

struct Pattern {
    const int* positions;
    int size;
};

Pattern pattern_for(const script::LocaleDateSettings& settings, int mode) {
    const bool longForm = mode == 1 || (mode != 0 && settings.fourDigitYear);
    switch (settings.order) {
    case '0':
        return longForm ? Pattern{kLongMDY, 10} : Pattern{kShortMDY, 8};
    case '2':
        return longForm ? Pattern{kLongYMD, 10} : Pattern{kShortYMD, 8};
    default:
        return longForm ? Pattern{kLongDMY, 10} : Pattern{kShortDMY, 8};
    }
}

// Character i of text, a blank beyond its end.
char char_at(const char* text, size_t length, size_t i) {
    return i < length ? text[i] : ' ';
}

size_t safe_length(const char* text) {
    return text != nullptr ? std::strlen(text) : 0;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Two digits of a number that may be larger (only the last two are kept).
void append2(std::string& out, int value) {
    value %= 100;
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

void append4(std::string& out, int value) {
    value %= 10000;
    append2(out, value / 100);
    append2(out, value % 100);
}

} // namespace

script::LocaleDateSettings locale_init() {
    return script::locale_date_settings();
}

std::string date_from_iso(const char* iso, int mode) {
    const script::LocaleDateSettings settings = locale_init();
    const Pattern pattern = pattern_for(settings, mode);
    const size_t length = safe_length(iso);
    std::string out(static_cast<size_t>(pattern.size), ' ');
    for (int i = 0; i < pattern.size; ++i) {
        const int source = pattern.positions[i];
        out[i] = source == 8 ? settings.dateSeparator : char_at(iso, length, source);
    }
    return out;
}

std::string date_to_iso(const char* date, int mode) {
    const Pattern pattern = pattern_for(locale_init(), mode);
    const size_t length = safe_length(date);
    char result[9];
    std::memset(result, ' ', sizeof result);
    for (int i = 0; i < pattern.size; ++i)
        result[pattern.positions[i]] = char_at(date, length, i);
    return std::string(result, 8);
}

std::string fmt_date(const char* iso) {
    return date_from_iso(iso, 2);
}

std::string fmt_date10(const char* iso) {
    return date_from_iso(iso, 1);
}

std::string fmt_date8(const char* iso) {
    return date_from_iso(iso, 0);
}

std::string date_parse_iso(const char* typed) {
    const script::LocaleDateSettings settings = locale_init();
    const int yearIndex = settings.order == '2' ? 0 : 2;
    const char* p = typed != nullptr ? typed : "";

    int numbers[3] = {0, 0, 0};
    bool centuryExpansion = true;
    bool currentYear = false;
    for (int i = 0; i < 3; ++i) {
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
        const char* digits = *p == '+' || *p == '-' ? p + 1 : p;
        // A year written with two leading zeros and a further digit stays as written (0099).
        if (i == yearIndex && digits[0] == '0' && digits[1] == '0' && is_digit(digits[2]))
            centuryExpansion = false;
        const int value = bounded_atoi(p, &p);
        // The number without its sign; the negative end of the int range has no positive twin.
        numbers[i] = value == INT_MIN ? INT_MAX : std::abs(value);
        while (*p != '\0' && !is_digit(*p))
            ++p;
        if (i == 1 && *p == '\0' && yearIndex == 2)
            currentYear = true;
    }
    if (numbers[0] == 0 && numbers[1] == 0 && numbers[2] == 0)
        return std::string(8, ' ');

    int& year = numbers[yearIndex];
    if (centuryExpansion && year <= 99) {
        if (year >= 70) {
            year += 1900;
        } else if (year == 0 && currentYear) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            year = local.tm_year + 1900;
        } else {
            year += 2000;
        }
    }

    std::string typedForm;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            typedForm += settings.dateSeparator;
        if (i == yearIndex)
            append4(typedForm, numbers[i]);
        else
            append2(typedForm, numbers[i]);
    }
    return date_to_iso(typedForm.c_str(), 1);
}

std::string time_parse(const char* typed) {
    const char separator = locale_init().timeSeparator;
    const char* p = typed != nullptr ? typed : "";
    static constexpr int kLimits[3] = {23, 59, 59};
    std::string out;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (*p == '.' || *p == ':' || *p == separator) && *p != '\0')
            ++p;
        int value = bounded_atoi(p, &p);
        if (value < 0 || value > kLimits[i])
            value = 0;
        append2(out, value);
        while (is_digit(*p) || *p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
    }
    return out;
}

std::string datetime_parse(const char* text) {
    const size_t length = safe_length(text);
    const std::string datePart(text != nullptr ? text : "", length < 10 ? length : 10);
    bool blank = true;
    for (char c : datePart)
        if (static_cast<unsigned char>(c) > ' ')
            blank = false;
    if (blank)
        return std::string(14, ' ');
    return date_parse_iso(datePart.c_str()) + time_parse(length > 10 ? text + 10 : "");
}

std::string fmt_datetime(const char* stamp) {
    const size_t length = safe_length(stamp);
    bool blank = true;
    for (size_t i = 0; i < 10; ++i)
        if (!std::isspace(static_cast<unsigned char>(char_at(stamp, length, i))))
            blank = false;
    if (blank)
        return std::string(19, ' ');
    const char separator = locale_init().timeSeparator;
    std::string out = fmt_date10(stamp);
    out += ' ';
    for (size_t i = 8; i < 14; i += 2) {
        if (i > 8)
            out += separator;
        out += char_at(stamp, length, i);
        out += char_at(stamp, length, i + 1);
    }
    return out;
}
