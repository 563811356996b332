// The answers that cancel a question at the terminal.
#include "client/cancel_answer.h"

#include <strings.h>

namespace client {

bool IsCancelAnswer(const std::string& answer, const std::string& word) {
    constexpr const char* kBlanks = " \t\r\n";
    const std::size_t first = answer.find_first_not_of(kBlanks);
    if (word.empty() || first == std::string::npos)
        return false;
    const std::string trimmed = answer.substr(first, answer.find_last_not_of(kBlanks) - first + 1);
    return strcasecmp(trimmed.c_str(), word.c_str()) == 0;
}

} // namespace client
