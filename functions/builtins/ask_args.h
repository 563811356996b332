#pragma once
// The argument of "___Ask", substituted: the question, then ';' and up to four characters. After
// the ';' and blanks the first character chooses the default button ('0' No, anything else Yes);
// each of the next three that is a digit is the result for Cancel, No and Yes in that order
// (otherwise 0, 0 and 1). Plain functions.

#include <string>

namespace builtins {

struct AskArgs {
    std::string question;
    bool noIsDefault = false;
    int cancelResult = 0;
    int noResult = 0;
    int yesResult = 1;
};

AskArgs ParseAskArgs(const char* text);

// The result for the answer of a yes/no/cancel box (1 Yes, 0 No, -1 Cancel).
int AskResult(const AskArgs& args, int answer);

} // namespace builtins
