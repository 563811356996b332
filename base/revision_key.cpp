#include "base/revision_key.h"

#include <cstring>

namespace {

bool is_blank_like(char c) {
    return c >= 1 && c <= 32;
}

bool all_blank_like(const char* text) {
    for (; *text; ++text)
        if (!is_blank_like(*text))
            return false;
    return true;
}

// One pass from the right end with a carry. Returns true when the carry was absorbed; counts
// the replaced characters.
bool carry_through(char* key, size_t length, const char* alphabet, bool blank_mode, int& replaced) {
    const char* first_digit = alphabet[0] == ' ' ? alphabet + 1 : alphabet;
    for (size_t i = length; i-- > 0;) {
        const char* digits = blank_mode && all_blank_like(key + i) ? first_digit : alphabet;
        const char* found = std::strchr(digits, key[i]);
        if (found == nullptr || key[i] == '\0')
            continue;
        ++replaced;
        if (found[1] != '\0') {
            key[i] = found[1];
            return true;
        }
        key[i] = *first_digit;
    }
    return false;
}

} // namespace

char* str_increment(char* destination, char* source, const char* alphabet) {
    char* key = source;
    if (destination != nullptr && source != nullptr) {
        if (destination != source)
            std::strcpy(destination, source);
        key = destination;
    }
    if (key == nullptr || alphabet == nullptr)
        return key;
    const char* first_digit = alphabet[0] == ' ' ? alphabet + 1 : alphabet;
    if (*first_digit == '\0')
        return key;
    const size_t length = std::strlen(key);
    const bool blank_mode = alphabet[0] == ' ';
    int replaced = 0;
    if (carry_through(key, length, alphabet, blank_mode, replaced))
        return key;
    if (blank_mode && replaced == 0 && carry_through(key, length, alphabet, false, replaced))
        return key;
    std::memset(key, *first_digit, length);
    return key;
}
