// The token scanners: each step moves forward inside the text and the walk ends; bracket groups
// stay inside the text.
#include "script/qel_token.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Walk(QEL_TOKEN& scanner, const char* begin, size_t size) {
    const char* end = begin + size;
    const char* previous = scanner.current();
    for (size_t steps = 0; scanner.length() != 0; ++steps) {
        const char* token = scanner.current();
        if (token < previous || token > end || token + scanner.length() > end || steps > size)
            std::abort();
        previous = token;
        if (*token == '(' && scanner.length() == 1) {
            QEL_TOKEN group(scanner);
            if (group.matchBrackets('(', ')') != nullptr && group.current() + group.length() > end)
                std::abort();
        }
        scanner.next();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned flags = data[0] & 3u;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto length = static_cast<unsigned>(text.size());
    QEL_TOKEN plain(text.c_str(), length, flags);
    Walk(plain, text.c_str(), text.size());
    QEL_VIEW_TOKEN view(text.c_str(), length, flags);
    Walk(view, text.c_str(), text.size());
    QEL_SQ_TOKEN quoted(text.c_str(), length);
    Walk(quoted, text.c_str(), text.size());
    return 0;
}
