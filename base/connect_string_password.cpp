#include "base/connect_string_password.h"

#include <strings.h>

namespace base {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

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

} // namespace base
