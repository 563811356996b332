#include "platform/vtlzip/library/zip_arguments.h"

#include "platform/vtlzip/library/zip_words.h"
#include "platform/vtlzip/vtlzip.h"

#include <algorithm>
#include <strings.h>

namespace vtlzip {

namespace {

constexpr const char* kPrefixOption = "-Prefix=";

// Scripts may write "\" as the separator of a path.
std::string SlashPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool IsOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

bool IsOverwrite(const std::string& word) {
    return word == "-o" || word == "-O";
}

} // namespace

int ParseZipArguments(const char* text, ZipArguments& arguments) {
    const std::vector<std::string> words = SplitWords(text);
    std::size_t i = 0;
    for (; i < words.size() && IsOption(words[i]); ++i) {
        const std::string& word = words[i];
        if (IsOverwrite(word))
            arguments.anew = true;
        else if (word.size() == 2 && word[1] >= '0' && word[1] <= '9')
            arguments.level = word[1] - '0';
        else
            return kBadArguments;
    }
    if (i >= words.size() || words[i].empty())
        return kBadArguments;
    arguments.archive = SlashPath(words[i++]);
    const std::size_t optionLength = std::char_traits<char>::length(kPrefixOption);
    if (i < words.size() && words[i].size() >= optionLength &&
        strncasecmp(words[i].c_str(), kPrefixOption, optionLength) == 0)
        arguments.prefix = SlashPath(Unquoted(words[i++].substr(optionLength)));
    for (; i < words.size(); ++i)
        arguments.files.push_back(SlashPath(words[i]));
    return arguments.files.empty() ? kBadArguments : kDone;
}

int ParseUnzipArguments(const char* text, UnzipArguments& arguments) {
    const std::vector<std::string> words = SplitWords(text);
    std::size_t i = 0;
    for (; i < words.size() && IsOption(words[i]); ++i) {
        if (!IsOverwrite(words[i]))
            return kBadArguments;
        arguments.overwrite = true;
    }
    if (i >= words.size() || words[i].empty())
        return kBadArguments;
    arguments.archive = SlashPath(words[i++]);
    arguments.folder = i < words.size() && !words[i].empty() ? SlashPath(words[i]) : ".";
    return i + 1 < words.size() ? kBadArguments : kDone;
}

} // namespace vtlzip
