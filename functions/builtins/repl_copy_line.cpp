/*
 * Turns a copy command line into one whose password is in the clear. RebuildReplCopyLine takes one
 * word at a time, strips its outer quotes so that options are recognised inside them, rewrites
 * password and log options, and appends the word to the result. The clear password is also
 * returned on its own, so that the caller can mask it.
 */
#include "functions/builtins/repl_copy_line.h"

#include "base/password_cipher.h"
#include "base/text_scan.h"

#include <cctype>
#include <string>
#include <vector>

namespace builtins {

namespace {

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Whether the word is the option of the letter ('-' or '/', the letter in either case) with
// a value behind it.
bool IsOptionWithValue(const std::string& word, char letter) {
    // More than two characters are required, so a bare "-P" or "-L" is no match and goes through
    // unchanged; callers may then read word[2].
    return word.size() > 2 && (word[0] == '-' || word[0] == '/') &&
           std::toupper(static_cast<unsigned char>(word[1])) == letter;
}

// The value's clear text: deciphered when it is a cipher text, else as it is.
std::string ClearPassword(const std::string& value) {
    // One character more than the value, zero-filled, so an empty value gives "".
    std::vector<char> clear(value.size() + 1);
    CSWProtect::decipherPwd(value.c_str(), static_cast<int>(value.size()), clear.data(),
                            static_cast<int>(clear.size()));
    return clear.data();
}

} // namespace

ReplCopyLine RebuildReplCopyLine(const char* text) {
    ReplCopyLine result;
    std::string words = text != nullptr ? text : "";
    char* cursor = words.data();
    for (const char* next; (next = getnextVarg(&cursor)) != nullptr;) {
        std::string word = next;
        if (word.empty())
            continue;
        std::string quote;
        // Quotes count only as a matching pair around the whole word.
        if (word.size() >= 2 && IsQuote(word.front()) && word.back() == word.front()) {
            quote = word.substr(0, 1);
            word = word.substr(1, word.size() - 2);
        }
        if (IsOptionWithValue(word, 'P')) {
            std::string value = word.substr(2);
            std::string valueQuote;
            if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
                valueQuote = value.substr(0, 1);
                value = value.substr(1, value.size() - 2);
            }
            std::vector<char> trimmed(value.size() + 1);
            trim(trimmed.data(), value.c_str());
            result.password = ClearPassword(trimmed.data());
            // The option letters stay as typed: /p'abc' gives /p, then the clear text in single
            // quotes.
            word = word.substr(0, 2) + valueQuote + result.password + valueQuote;
        } else if (IsOptionWithValue(word, 'L')) {
            // "-L0" and "-L0x" vanish, while "/Lcopy.log" becomes "-L".
            if (word[2] == '0')
                continue;
            word = "-L";
        }
        result.line += quote + word + quote + " ";
    }
    return result;
}

} // namespace builtins
