#include "base/lookup_key.h"

namespace base {

std::optional<std::string> NormaliseLookupKey(std::string_view key) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!key.empty() && blank(key.front()))
        key.remove_prefix(1);
    while (!key.empty() && blank(key.back()))
        key.remove_suffix(1);
    std::string whole;    // the digits before the mark
    std::string fraction; // the digits after it
    bool mark = false;
    for (const char c : key) {
        if (c >= '0' && c <= '9') {
            (mark ? fraction : whole) += c;
        } else if ((c == '.' || c == ',') && !mark) {
            mark = true;
        } else {
            return std::nullopt;
        }
    }
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    // Leading zeros and the zeros after the key type's last decimal place change no value; a value
    // with more digits than the key type holds is no key.
    const std::size_t significant = whole.find_first_not_of('0');
    whole.erase(0, significant == std::string::npos ? whole.size() - (whole.empty() ? 0 : 1)
                                                    : significant);
    while (fraction.size() > kKeyFractionDigits && fraction.back() == '0')
        fraction.pop_back();
    const std::size_t wholeDigits = whole == "0" ? 0 : whole.size();
    if (wholeDigits > kKeyWholeDigits || fraction.size() > kKeyFractionDigits)
        return std::nullopt;
    return mark ? whole + "." + fraction : whole;
}

} // namespace base
