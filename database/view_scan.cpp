/*
 * Tests and copies the scanner's current token without moving on. Case folding covers A to Z
 * alone, whatever the locale, so other bytes must match exactly.
 */
#include "database/view_scan.h"

#include "script/qel_token.h"

#include <cstring>

namespace database {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool IsChar(QEL_TOKEN& scanner, char c) {
    return scanner.length() == 1 && scanner.current()[0] == c;
}

bool IsWord(QEL_TOKEN& scanner, const char* word) {
    const size_t length = std::strlen(word);
    // Equal length keeps the loop inside the token and stops AS from matching ASC.
    if (scanner.length() != length)
        return false;
    const char* token = scanner.current();
    for (size_t i = 0; i < length; ++i)
        if (LowerAscii(token[i]) != LowerAscii(word[i]))
            return false;
    return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string TokenText(QEL_TOKEN& scanner) {
    // The token lies inside a longer text, so its length must be given.
    return std::string(scanner.current(), scanner.length());
}

} // namespace database
