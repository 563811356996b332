// The arguments of the import's public functions.
#include "exchange/import_args.h"

#include "base/text_scan.h"

#include <strings.h>

#include <vector>

namespace exchange {

namespace {

// The first word of the text (unquoted) and what follows it, leading white space dropped.
std::string NextWord(std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    char* cursor = buffer.data();
    const char* word = getnextarg(&cursor);
    std::string first = word != nullptr ? word : "";
    const char* rest = cursor != nullptr ? skipspace(cursor) : "";
    text = rest != nullptr ? rest : "";
    return first;
}

std::string WithoutLeadingSpace(const std::string& text) {
    const char* start = skipspace(text.c_str());
    return start != nullptr ? start : "";
}

// Drops the option (and the white space after it) when the text begins with it.
bool TakeOption(std::string& text, const char* option) {
    const std::size_t length = std::char_traits<char>::length(option);
    if (text.size() < length || strncasecmp(text.c_str(), option, length) != 0)
        return false;
    text = WithoutLeadingSpace(text.substr(length));
    return true;
}

// The execution's options "-noshow" and "-silent", in that order only, dropped from the text.
void TakeExecuteOptions(std::string& text, bool& noshow, bool& silent) {
    noshow = TakeOption(text, "-noshow");
    silent = TakeOption(text, "-silent");
}

} // namespace

ImportCheckArgs ReadImportCheckArgs(const std::string& line) {
    ImportCheckArgs args;
    std::string text = WithoutLeadingSpace(line);
    if (strcasecmp(text.c_str(), "-silent") == 0) {
        args.silent = true;
        return args;
    }
    args.map = NextWord(text);
    args.silent = !args.map.empty() && strcasecmp(text.c_str(), "-silent") == 0;
    return args;
}

ImportDlgArgs ReadImportDlgArgs(const std::string& line) {
    ImportDlgArgs args;
    std::string text = WithoutLeadingSpace(line);
    args.map = NextWord(text);
    if (TakeOption(text, "-nounpack"))
        args.unpack = false;
    if (TakeOption(text, "-noexec"))
        args.execute = false;
    args.rest = text;
    bool noshow = false;
    TakeExecuteOptions(text, noshow, args.silent);
    args.package = NextWord(text);
    return args;
}

ImportExecuteArgs ReadImportExecuteArgs(const std::string& line) {
    ImportExecuteArgs args;
    std::string text = WithoutLeadingSpace(line);
    args.map = NextWord(text);
    TakeExecuteOptions(text, args.noshow, args.silent);
    return args;
}

ImportElementArgs ReadImportElementArgs(const std::string& line) {
    ImportElementArgs args;
    std::string text = WithoutLeadingSpace(line);
    for (std::string word = NextWord(text); !word.empty(); word = NextWord(text)) {
        args.silent = args.silent || strncasecmp(word.c_str(), "-silent", 7) == 0;
        args.structure = args.structure || strncasecmp(word.c_str(), "-struct", 7) == 0;
    }
    return args;
}

} // namespace exchange
