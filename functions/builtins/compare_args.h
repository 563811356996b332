#pragma once
// The argument of "___Compare": "type;text1;text2", split at the first two ';' (a missing ';'
// leaves the texts after it empty; text2 keeps any further ';'); the type is the decimal number
// at the start of its part (0 when there is none). Plain functions.

#include <string>

namespace builtins {

struct CompareArgs {
    int type = 0;
    std::string text1;
    std::string text2;
};

CompareArgs ParseCompareArgs(const char* argument);

// Whether the type is one of 0 to 3, 10 and 11, and whether it compares text2 too (0 to 3).
bool IsCompareType(int type);
bool ComparesBothTexts(int type);

// The result of a known type for the substituted texts (see CCompare_PubFunc).
int CompareTexts(int type, const std::string& text1, const std::string& text2);

} // namespace builtins
