#include "base/wildcard.h"

#include <cstring>

namespace {

// Bit 0x20 cleared turns an ASCII lower-case letter into its upper-case form.
bool unit_matches(char t, char p) {
    return p == '?' || t == p || t == static_cast<char>(p & ~0x20);
}

} // namespace

char* wild_find(const char* text, int length, const char* segment, int segment_length) {
    if (text == nullptr || segment == nullptr || segment_length < 0) {
        return nullptr;
    }
    for (int pos = 0; pos <= length - segment_length; ++pos) {
        int i = 0;
        while (i < segment_length && unit_matches(text[pos + i], segment[i])) {
            ++i;
        }
        if (i == segment_length) {
            return const_cast<char*>(text + pos + segment_length);
        }
    }
    return nullptr;
}

int wildmatch(const char* text, int length, const char* pattern) {
    if (pattern == nullptr) {
        return 0;
    }
    if (text == nullptr) {
        text = "";
        length = 0;
    }
    for (;;) {
        while (*pattern == '*') {
            ++pattern;
        }
        if (*pattern == '\0') {
            return 0;
        }
        const char* star = strchr(pattern, '*');
        const int segment_length =
            static_cast<int>(star != nullptr ? star - pattern : strlen(pattern));
        const char* found = wild_find(text, length, pattern, segment_length);
        if (found == nullptr) {
            return -1;
        }
        if (star == nullptr) {
            return 0;
        }
        length -= static_cast<int>(found - text);
        text = found;
        pattern = star;
    }
}
