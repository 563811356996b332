// A function call written as a command line: "name", "name(argument)" or "name argument...".
#include "functions/framework/public_func_list.h"

#include "base/text_scan.h"
#include "script/qel_token.h"

#include <cstring>
#include <string>

int CPublicFuncList::CallCommandLine(VTL_DB_WD* context, const char* line) {
    if (empty(line))
        return -1;
    const std::string copy = skipspace(line);
    if (empty(copy.c_str()))
        return -1;
    QEL_TOKEN tokens(copy.c_str(), static_cast<unsigned>(copy.size()), 0);
    const std::string name(tokens.current(), tokens.length());
    if (empty(name.c_str()))
        return -1;
    tokens.next();
    if (tokens.length() == 0)
        return Call(context, name.c_str(), nullptr, nullptr);
    if (tokens.length() == 1 && tokens.current()[0] == '(') {
        // An unbalanced "(" stays one character long and, like "()", gives no argument; text
        // after the closing ")" is not used.
        const char* group = tokens.matchBrackets('(', ')');
        if (group == nullptr || tokens.length() <= 2)
            return Call(context, name.c_str(), nullptr, nullptr);
        const std::string argument(group + 1, tokens.length() - 2);
        return Call(context, name.c_str(), argument.c_str(), nullptr);
    }
    return Call(context, name.c_str(), tokens.current(), nullptr);
}
