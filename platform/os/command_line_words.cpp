#include "platform/os/command_line_words.h"

#include <utility>

namespace platform::os {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::vector<std::string> CommandLineWords(const char* line) {
    std::vector<std::string> words;
    if (line == nullptr)
        return words;
    const char* p = line;
    for (;;) {
        while (IsWhiteSpace(*p))
            ++p;
        if (*p == '\0')
            return words;
        std::string word;
        bool quoted = false;
        for (; *p != '\0' && (quoted || !IsWhiteSpace(*p)); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                word += *p;
        }
        words.push_back(std::move(word));
    }
}

} // namespace platform::os
