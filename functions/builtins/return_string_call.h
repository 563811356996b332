#pragma once
// The two forms of a "#(...)" call that the session's "___ReturnString" answers, read from the
// text after the "#": "(___ReturnString[:format])" gives the return string, and
// "(Call[:] function argument [text | :format])" calls the function first. Names are compared
// without regard to case; leading blanks inside the parentheses are skipped. Plain functions.

#include <string>

namespace builtins {

struct ReturnStringCall {
    enum class Form { None, ReturnString, Call };
    Form form = Form::None;
    // The characters the call covers, up to and including its closing parenthesis.
    int consumed = 0;
    // The call form's function name, argument and text (quotes removed), each "" when missing.
    std::string function;
    std::string argument;
    std::string text;
    // The format letters after the ':' ("" for none).
    std::string format;
};

// The form of the text (which starts with "(" and has its closing parenthesis); Form::None for
// any other text, also for a name that only begins with "___ReturnString".
ReturnStringCall ParseReturnStringCall(const char* text);

} // namespace builtins
