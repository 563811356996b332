#include "base/text_compare.h"

#include "base/code_page_437.h"

#include <cstring>

namespace {

// Paths are compared for at most this many characters when no count is given.
constexpr int kPathCompareLimit = 32760;

char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

int byte_difference(char a, char b) {
    return static_cast<signed char>(a) - static_cast<signed char>(b);
}

} // namespace

int pathnicmp(const char* a, const char* b, int n) {
    if (a == b) {
        return 0;
    }
    if (a == nullptr || b == nullptr) {
        return -1;
    }
    if (n < 0) {
        n = kPathCompareLimit;
    }
    for (int i = 0; i < n; ++i) {
        const char ca = a[i];
        const char cb = b[i];
        if (ca == '\0' || cb == '\0') {
            return byte_difference(ca, cb);
        }
        if (lower_ascii(ca) != lower_ascii(cb) && !(is_separator(ca) && is_separator(cb))) {
            return byte_difference(ca, cb);
        }
    }
    return 0;
}

int pathicmp(const char* a, const char* b) {
    return pathnicmp(a, b, -1);
}

char* strupr_oem_n(char* text, unsigned n) {
    if (text == nullptr) {
        return nullptr;
    }
    oem_upper(text, ::strnlen(text, n));
    return text;
}

char* strupr_oem(char* text) {
    return strupr_oem_n(text, static_cast<unsigned>(-1));
}

void strlwr_oem_n(char* text, unsigned n) {
    if (text == nullptr) {
        return;
    }
    oem_lower(text, ::strnlen(text, n));
}

void strlwr_oem(char* text) {
    strlwr_oem_n(text, static_cast<unsigned>(-1));
}
