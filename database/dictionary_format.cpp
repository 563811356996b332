#include "database/dictionary_format.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace database {

namespace {

void SkipDigits(const std::string& text, size_t& i) {
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
}

} // namespace

bool TakesTexts(const std::string& format, int count) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && format[i] != '\0' && std::strchr("-+ #0", format[i]))
            ++i;
        SkipDigits(format, i);
        if (i < format.size() && format[i] == '.') {
            ++i;
            SkipDigits(format, i);
        }
        if (i >= format.size() || format[i] != 's' || ++conversions > count)
            return false;
    }
    return true;
}

std::string FormatTwoTexts(const std::string& format, const char* fallback,
                           const std::string& first, const std::string& second) {
    // A format with a NUL inside is cut there by the formatter; checking the whole text is
    // stricter than needed and safe.
    const char* checked = TakesTexts(format, 2) ? format.c_str() : fallback;
    const int size = std::snprintf(nullptr, 0, checked, first.c_str(), second.c_str());
    if (size < 0)
        return checked;
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), checked, first.c_str(), second.c_str());
    text.resize(static_cast<size_t>(size));
    return text;
}

} // namespace database
