/*
 * Splits a comparison argument into a type and two texts, and answers a comparison once both texts
 * are substituted. The split works on the raw argument, so substitution is the caller's step
 * between parsing and comparing. The type has to pass the type check first, because the comparison
 * itself rejects no number.
 */
#include "functions/builtins/compare_args.h"

#include "base/number_text.h"
#include "base/wildcard.h"

#include <cstring>

namespace builtins {

namespace {

// Empty when it holds only characters up to the blank.
bool IsEmptyText(const std::string& text) {
    // The cast keeps bytes from 0x80 up above the blank; as signed chars they would be negative
    // and count as empty.
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

bool StartsEqual(const std::string& text1, const std::string& text2) {
    // Only the length of text1 counts: "ab" equals "abc", "abc" differs from "ab", and an empty
    // text1 equals any text2.
    return std::strncmp(text1.c_str(), text2.c_str(), text1.size()) == 0;
}

bool Matches(const std::string& pattern, const std::string& text) {
    return wildmatch(text.c_str(), static_cast<int>(text.size()), pattern.c_str()) == 0;
}

} // namespace

CompareArgs ParseCompareArgs(const char* argument) {
    CompareArgs args;
    const std::string text = argument != nullptr ? argument : "";
    const std::size_t first = text.find(';');
    args.type = bounded_atoi(text.substr(0, first).c_str());
    if (first == std::string::npos)
        return args;
    const std::size_t second = text.find(';', first + 1);
    // For "0;ab;cd;e" the separators are at 1 and 4: text1 is the 2 characters from 2, "ab", and
    // text2 is "cd;e".
    args.text1 = text.substr(first + 1,
                             second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos)
        args.text2 = text.substr(second + 1);
    return args;
}

bool IsCompareType(int type) {
    return ComparesBothTexts(type) || type == 10 || type == 11;
}

bool ComparesBothTexts(int type) {
    return type >= 0 && type <= 3;
}

int CompareTexts(int type, const std::string& text1, const std::string& text2) {
    switch (type) {
    case 0:
        return StartsEqual(text1, text2) ? 0 : 1;
    case 1:
        return StartsEqual(text1, text2) ? 1 : 0;
    case 2:
        // A mismatch is -1 here, but 1 for type 0.
        return Matches(text1, text2) ? 0 : -1;
    case 3:
        return Matches(text1, text2) ? 1 : 0;
    case 10:
        return IsEmptyText(text1) ? 1 : 0;
    default:
        // Type 11, and also any number that was not checked with IsCompareType.
        return IsEmptyText(text1) ? 0 : 1;
    }
}

} // namespace builtins
