#pragma once
// The argument of "___PrintStl" after its substitution: the print mode with its level word or
// order field, and the rest that goes on to "___Print". The first word may stand in double or
// single quotes; the keywords are compared without regard to case over their own length, so a
// longer word that begins with one counts as it. Plain functions.

#include <string>

namespace builtins {

struct PrintStlArgs {
    // 0 go on; -1 a blank text (also after an opening quote); 2 "__STRUSTL__" or "__SUMSTL__"
    // without a level word; 3 a first word beginning with a digit (a level without keyword).
    int result = 0;
    // 0 the direct children, 1 the structure list ("__STRUSTL__"), 2 the summed list
    // ("__SUMSTL__").
    int mode = 0;
    std::string levelWord;  // modes 1 and 2: the word after the keyword, trimmed
    std::string orderField; // mode 0: the field after "-order:" (followed by a letter), trimmed
    std::string rest;       // the text after the words read here
};

PrintStlArgs ParsePrintStlArgs(const char* text);

// A level as a text gives it: the decimal value of the trimmed text, a leading sign allowed, read
// up to the first character that is not a digit; 0 for a text that begins with anything else.
// Held to the int range.
int StlLevel(const std::string& text);

} // namespace builtins
