/*
 * Recognises the two call forms at the start of a text and splits them into their parts.
 * ParseReturnStringCall isolates the text between the outer parentheses, picks the form by its
 * leading name and lets FormatAfter or ReadCallWords fill in the rest. The number of characters
 * consumed is set only for a recognised form, so it stays 0 with Form::None.
 */
#include "functions/builtins/return_string_call.h"

#include "base/text_scan.h"

#include <cstring>
#include <strings.h>

namespace builtins {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

// The format after blanks and a ':', or "" when the text goes on otherwise.
std::string FormatAfter(const char* p) {
    p = SkipBlanks(p);
    return *p == ':' ? std::string(p + 1) : std::string();
}

// Reads the call form's words from the text after "Call".
void ReadCallWords(const char* p, ReturnStringCall& call) {
    p = SkipBlanks(p);
    if (*p == ':')
        p = SkipBlanks(p + 1);
    // The words are read through a writable cursor, hence the private copy.
    std::string words = p;
    char* cursor = words.data();
    // The function and the argument are always the first two words.
    const char* function = getnextarg(&cursor);
    const char* argument = getnextarg(&cursor);
    call.function = function ? function : "";
    call.argument = argument ? argument : "";
    // The cursor is null once the words have run out, so this test must come before it is
    // dereferenced.
    if (cursor == nullptr)
        return;
    // Checked before a third word is read, or ":X" would be taken as the text; with a format the
    // text stays empty.
    if (*cursor == ':') {
        call.format = cursor + 1;
        return;
    }
    const char* text = getnextarg(&cursor);
    call.text = text ? text : "";
}

} // namespace

ReturnStringCall ParseReturnStringCall(const char* text) {
    ReturnStringCall call;
    if (text == nullptr || text[0] != '(')
        return call;
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return call;
    const std::string inner(text + 1, close);
    const char* p = SkipBlanks(inner.c_str());
    constexpr std::size_t kNameLength = 15;
    // The character behind the name is tested too, so "___ReturnStringX" is refused.
    if (strncasecmp(p, "___ReturnString", kNameLength) == 0 &&
        (IsBlank(p[kNameLength]) || p[kNameLength] == ':' || p[kNameLength] == '\0')) {
        call.form = ReturnStringCall::Form::ReturnString;
        call.format = FormatAfter(p + kNameLength);
    } else if (strncasecmp(p, "Call", 4) == 0 && (IsBlank(p[4]) || p[4] == ':')) {
        call.form = ReturnStringCall::Form::Call;
        ReadCallWords(p + 4, call);
    } else {
        return call;
    }
    // For "(Call f a)" the closing parenthesis is at index 9, which gives 10.
    call.consumed = static_cast<int>(close - text) + 1;
    return call;
}

} // namespace builtins
