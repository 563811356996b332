#include "functions/builtins/profile_call.h"

#include <strings.h>

namespace builtins {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

void SplitProfileArgument(const std::string& argument, std::string& mode, std::string& rest) {
    std::size_t i = 0;
    while (i < argument.size() && IsBlank(argument[i]))
        ++i;
    const std::size_t start = i;
    while (i < argument.size() && !IsBlank(argument[i]))
        ++i;
    mode = argument.substr(start, i - start);
    while (i < argument.size() && IsBlank(argument[i]))
        ++i;
    rest = argument.substr(i);
}

std::string ProfileCallArgument(const ProfileCallParts& parts) {
    const std::string& connect = parts.connectString;
    const char* quote = !connect.empty() && connect.front() == '"' ? ""
                        : connect.find('"') != std::string::npos   ? "'"
                                                                   : "\"";
    return "VANTREL_PROFILE.QYF \"" + parts.mode + "\" " + quote + connect + quote + " \"" +
           parts.dbUser + "\" \"" + parts.dbPassword + "\" " + parts.rest;
}

std::string ConnectStringPassword(const std::string& connectString) {
    static constexpr char kName[] = "password";
    constexpr std::size_t kLength = sizeof kName - 1;
    std::size_t item = 0;
    while (item < connectString.size()) {
        std::size_t at = item;
        while (at < connectString.size() && IsBlank(connectString[at]))
            ++at;
        const std::size_t end = connectString.find(';', at);
        const std::size_t itemEnd = end == std::string::npos ? connectString.size() : end;
        if (strncasecmp(connectString.c_str() + at, kName, kLength) == 0) {
            std::size_t equals = at + kLength;
            while (equals < itemEnd && IsBlank(connectString[equals]))
                ++equals;
            if (equals < itemEnd && connectString[equals] == '=')
                return connectString.substr(equals + 1, itemEnd - equals - 1);
        }
        item = itemEnd + 1;
    }
    return std::string();
}

} // namespace builtins
