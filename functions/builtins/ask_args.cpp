/*
 * Splits a question from its button settings and later turns the box's answer into the result
 * chosen for that button.
 */
#include "functions/builtins/ask_args.h"

#include <cstring>

namespace builtins {

AskArgs ParseAskArgs(const char* text) {
    AskArgs args;
    const std::string whole = text != nullptr ? text : "";
    const std::size_t semicolon = whole.find(';');
    args.question = whole.substr(0, semicolon);
    if (semicolon == std::string::npos)
        return args;
    const char* p = whole.c_str() + semicolon + 1;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '\0')
        return args;
    args.noIsDefault = *p == '0';
    int* results[] = {&args.cancelResult, &args.noResult, &args.yesResult};
    for (int* result : results) {
        // Stepping first skips the default-button character: "Go?;0x23" makes No the default,
        // keeps Cancel at 0, and sets No to 2 and Yes to 3. The break stops the step at the
        // terminator.
        const char c = *++p;
        if (c == '\0')
            break;
        if (c >= '0' && c <= '9')
            *result = c - '0';
    }
    return args;
}

int AskResult(const AskArgs& args, int answer) {
    if (answer > 0)
        return args.yesResult;
    return answer == 0 ? args.noResult : args.cancelResult;
}

} // namespace builtins
