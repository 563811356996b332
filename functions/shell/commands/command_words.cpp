#include "functions/shell/commands/command_words.h"

#include "base/text_scan.h"

std::vector<std::string> CommandWords(const std::optional<std::string>& arguments,
                                      std::size_t most) {
    std::vector<std::string> words;
    if (!arguments)
        return words;
    std::vector<char> text(arguments->begin(), arguments->end());
    text.push_back('\0');
    char* cursor = text.data();
    while (cursor != nullptr && words.size() < most)
        words.emplace_back(getnextarg(&cursor));
    return words;
}

const std::string& WordAt(const std::vector<std::string>& words, std::size_t index) {
    static const std::string kNone;
    return index < words.size() ? words[index] : kNone;
}
