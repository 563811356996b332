// The numbers of an export data file's values.
#include "platform/xmlbulk/bulk_numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace platform::xmlbulk {

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Where the digits from at end.
std::size_t DigitsEnd(const std::string& text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

} // namespace

std::optional<long long> WholeNumberIn(const std::string& text, long long min, long long max) {
    // from_chars reads a minus sign but no plus sign.
    const std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    if (first == last || (*first == '-' && start == 1))
        return std::nullopt;
    long long number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last || number < min || number > max)
        return std::nullopt;
    return number;
}

std::optional<double> FloatingNumber(const std::string& text) {
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t whole = DigitsEnd(text, at);
    std::size_t digits = whole - at;
    at = whole;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = DigitsEnd(text, at + 1);
        digits += fraction - at - 1;
        at = fraction;
    }
    if (digits == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        at = DigitsEnd(text, exponent);
        if (at == exponent)
            return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    // The form is checked; from_chars reads it whatever the locale, but no plus sign.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double number = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace platform::xmlbulk
