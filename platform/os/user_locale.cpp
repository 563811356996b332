#include "platform/os/user_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string_view>

namespace platform::os {
namespace {

// The C library's locales without user settings: "C", "POSIX" and "C.<codeset>".
bool IsNeutralName(std::string_view name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// The order and separator of a date picture such as "%d.%m.%Y"; false when it holds no day,
// month and year fields.
bool ReadDatePicture(const char* picture, UserLocale& out) {
    char fields[3] = {};
    int count = 0;
    char separator = 0;
    bool fourDigitYear = false;
    for (const char* p = picture; *p != '\0'; ++p) {
        if (*p != '%') {
            if (separator == 0 && count > 0)
                separator = *p;
            continue;
        }
        ++p;
        if (*p == '\0')
            break;
        const char field = *p == 'e' ? 'd' : *p == 'y' || *p == 'Y' ? 'y' : *p;
        if ((field == 'd' || field == 'm' || field == 'y') && count < 3) {
            fields[count++] = field;
            fourDigitYear = fourDigitYear || *p == 'Y';
        }
    }
    if (count != 3 || separator == 0)
        return false;
    const std::string_view order(fields, 3);
    if (order == "mdy")
        out.dateOrder = '0';
    else if (order == "dmy")
        out.dateOrder = '1';
    else if (order == "ymd")
        out.dateOrder = '2';
    else
        return false;
    out.dateSeparator = separator;
    out.fourDigitYear = fourDigitYear;
    return true;
}

// The separator after the hours of a time picture ("%H:%M:%S"; "%T" and "%R" mean ':').
char ReadTimeSeparator(const char* picture) {
    const char* hours = std::strstr(picture, "%H");
    if (hours == nullptr)
        return ':';
    const char separator = hours[2];
    return separator != '\0' && separator != '%' ? separator : ':';
}

} // namespace

UserLocale CurrentUserLocale() {
    UserLocale locale;
    if (IsNeutralName(nl_langinfo(_NL_LOCALE_NAME(LC_TIME))) &&
        IsNeutralName(nl_langinfo(_NL_LOCALE_NAME(LC_NUMERIC))))
        return locale;
    locale.neutral = false;
    const char* radix = nl_langinfo(RADIXCHAR);
    // A separator of more than one byte (no 1252 form) reads as the point.
    if (radix[0] != '\0' && radix[1] == '\0')
        locale.decimalSeparator = radix[0];
    UserLocale dates;
    if (ReadDatePicture(nl_langinfo(D_FMT), dates)) {
        locale.dateOrder = dates.dateOrder;
        locale.dateSeparator = dates.dateSeparator;
        locale.fourDigitYear = dates.fourDigitYear;
    }
    locale.timeSeparator = ReadTimeSeparator(nl_langinfo(T_FMT));
    return locale;
}

} // namespace platform::os
