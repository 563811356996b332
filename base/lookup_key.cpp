#include "base/lookup_key.h"

namespace base {

std::optional<std::string> NormaliseLookupKey(std::string_view key) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!key.empty() && blank(key.front()))
        key.remove_prefix(1);
    while (!key.empty() && blank(key.back()))
        key.remove_suffix(1);
    std::string normalised;
    bool digit = false;
    bool mark = false;
    for (const char c : key) {
        if (c >= '0' && c <= '9') {
            digit = true;
            normalised += c;
        } else if ((c == '.' || c == ',') && !mark) {
            mark = true;
            normalised += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return normalised;
}

} // namespace base
