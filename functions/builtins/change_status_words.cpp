/*
 * Sorts the words of an argument into switches, names, a target and leftovers in one pass. Each
 * word is tried against the exact switches first, then against the options that carry a value, and
 * what matches none is kept as unknown. Nothing fails here: a null argument gives the defaults,
 * and reporting is left to the caller.
 */
#include "functions/builtins/change_status_words.h"

#include "base/text_scan.h"

#include <cstring>
#include <strings.h>

namespace builtins {

namespace {

// The value of an option word "-name:value" or "-name=value" (name in any case); none when the
// word is another one or the value is missing.
std::optional<std::string> OptionValue(const char* word, const char* name, bool& named) {
    // The character after the name is read only when the name matched, so the access stays inside
    // the word. For "-sele:A" the length is 5, word[5] is the colon and the value is "A";
    // "-select:A" has a "c" there and is not this option. "-sele" and "-sele:" are named but have
    // no value.
    const std::size_t length = std::strlen(name);
    named = strncasecmp(word, name, length) == 0 &&
            (word[length] == ':' || word[length] == '=' || word[length] == '\0');
    if (!named || word[length] == '\0' || word[length + 1] == '\0')
        return std::nullopt;
    return std::string(word + length + 1);
}

} // namespace

ChangeStatusWords ReadChangeStatusWords(const char* argument) {
    ChangeStatusWords words;
    // getnextarg is given a writable cursor, so it works on a copy. The words point into that
    // copy, and the results hold strings of their own.
    std::string text = argument != nullptr ? argument : "";
    char* cursor = text.data();
    while (char* word = getnextarg(&cursor)) {
        if (*word == '\0')
            continue;
        if (*word != '-') {
            words.target = word;
            continue;
        }
        if (strcasecmp(word, "-auto") == 0) {
            words.automatic = true;
            continue;
        }
        if (strcasecmp(word, "-silent") == 0) {
            words.silent = true;
            continue;
        }
        bool named = false;
        // The test is on named, not on the value: an option without its value is still recognised
        // and ends up in unknown, leaving selectionOnly false.
        if (std::optional<std::string> value = OptionValue(word, "-sele", named); named) {
            if (value) {
                words.selectionOnly = true;
                words.selectionName = *value;
            } else {
                words.unknown.push_back(word);
            }
            continue;
        }
        if (std::optional<std::string> value = OptionValue(word, "-UID", named); named) {
            if (value)
                words.uidName = *value;
            else
                words.unknown.push_back(word);
            continue;
        }
        if (std::optional<std::string> value = OptionValue(word, "-next", named); named) {
            if (value) {
                words.target = unquote(value->data());
            } else {
                words.unknown.push_back(word);
            }
            continue;
        }
        words.unknown.push_back(word);
    }
    return words;
}

} // namespace builtins
