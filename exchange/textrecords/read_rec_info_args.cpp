// Reading the argument of "___ReadRecInfo".
#include "exchange/textrecords/read_rec_info_args.h"

#include "base/number_text.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <strings.h>
#include <vector>

namespace {

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string TrimLeft(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && IsWhite(text[at]))
        ++at;
    return text.substr(at);
}

// The command of a named item "key=command" (white space after "=" skipped), when it is one.
std::optional<std::string> Named(const std::string& item, const char* key) {
    const std::size_t length = std::strlen(key);
    if (strncasecmp(item.c_str(), key, length) != 0)
        return std::nullopt;
    return TrimLeft(item.substr(length));
}

} // namespace

ReadRecInfoArgs ParseReadRecInfoArgs(const std::string& argument) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = argument.find(';', start);
        items.push_back(TrimLeft(argument.substr(start, end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    ReadRecInfoArgs args;
    args.command = items[0];
    if (items.size() > 1)
        args.fileSet = items[1];
    std::size_t named = items.size();
    if (items.size() > 2) {
        if (strncasecmp(items[2].c_str(), "__DELETE__", 10) == 0) {
            args.deleteMode = true;
            named = 3;
        } else {
            args.updateFlag = bounded_atoi(items[2].c_str());
            if (items.size() > 3)
                args.insertFlag = bounded_atoi(items[3].c_str());
            if (items.size() > 4)
                args.thirdFlag = bounded_atoi(items[4].c_str());
            named = 5;
        }
    }
    if (!args.deleteMode && args.updateFlag == 0 && args.insertFlag == 0 && args.thirdFlag == 0)
        args.thirdFlag = 1;
    bool havePre = false;
    bool haveDo = false;
    bool havePost = false;
    for (std::size_t at = named; at < items.size(); ++at) {
        if (auto pre = Named(items[at], "pre="); pre && !havePre) {
            args.pre = *pre;
            havePre = true;
        } else if (auto doCommand = Named(items[at], "do="); doCommand && !haveDo) {
            args.doCommand = *doCommand;
            haveDo = true;
        } else if (auto post = Named(items[at], "post="); post && !havePost) {
            args.post = *post;
            havePost = true;
        }
    }
    return args;
}
