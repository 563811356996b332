/*
 * Turns setting texts into numbers in two steps: a strict parse that yields nothing for malformed
 * text, then a narrowing to int that falls back to the caller's default. The sync interval is
 * bounded separately, on a number already read.
 */
#include "session/login_settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace session {

namespace {

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<long> WholeNumber(const std::string& text) {
    const char* begin = text.c_str();
    while (IsBlankChar(*begin))
        ++begin;
    // strtol would skip further white space (line breaks too); a setting is one number on a line.
    if (*begin != '+' && *begin != '-' && (*begin < '0' || *begin > '9'))
        return std::nullopt;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno != 0)
        return std::nullopt;
    while (IsBlankChar(*end))
        ++end;
    // Anything left after the blanks refuses the text, as in "12 34" or "5s".
    if (*end != '\0')
        return std::nullopt;
    return value;
}

int NumberSetting(const QELENV& environment, const char* name, int fallback) {
    const std::optional<std::string> text = environment.get(name);
    if (!text)
        return fallback;
    const std::optional<long> value = WholeNumber(*text);
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return fallback;
    return static_cast<int>(*value);
}

int BoundedDBSyncInterval(int interval, bool webServer) {
    constexpr int kShortest = 500;
    constexpr int kLongest = 3600000;
    constexpr int kReplacement = 10000;
    if (webServer)
        return 0;
    // Both bounds are allowed: 500 stays, 499 becomes 10000.
    if (interval != 0 && (interval < kShortest || interval > kLongest))
        return kReplacement;
    return interval;
}

} // namespace session
