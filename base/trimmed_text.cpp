#include "base/trimmed_text.h"

namespace base {

std::string TrimmedText(std::string_view text) {
    constexpr std::string_view kAround = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kAround);
    if (first == std::string_view::npos)
        return std::string();
    return std::string(text.substr(first, text.find_last_not_of(kAround) - first + 1));
}

} // namespace base
