/*
 * Replaces quotes, line ends, tabs and backslashes by two-character escapes. str_escape walks the
 * source, takes each piece from str_escchar and goes on counting when the destination is full. The
 * lengths come from escapable, so its set of characters must stay the same as the cases of
 * str_escchar.
 */
#include "script/text_escape.h"

#include <cstring>

namespace {

bool escapable(char c) {
    return c == '"' || c == '\n' || c == '\r' || c == '\t' || c == '\\';
}

// Every byte as a one-character text, for str_escchar.
struct SingleCharacters {
    char texts[256][2];
    SingleCharacters() {
        for (int i = 0; i < 256; ++i) {
            texts[i][0] = static_cast<char>(i);
            texts[i][1] = '\0';
        }
    }
};

// Filled once at start-up and then only read; it gives plain characters a lasting address that
// str_escchar can return.
const SingleCharacters kSingleCharacters;

size_t source_length(const char* source, std::ptrdiff_t n) {
    // With n given, strnlen reads at most n characters, so the source needs no terminator within
    // them.
    return n < 0 ? std::strlen(source) : strnlen(source, static_cast<size_t>(n));
}

} // namespace

bool str_hasesc(const char* text, std::ptrdiff_t n) {
    if (text == nullptr)
        return false;
    const size_t length = source_length(text, n);
    for (size_t i = 0; i < length; ++i)
        if (escapable(text[i]))
            return true;
    return false;
}

const char* str_escchar(char c) {
    switch (c) {
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        // Where char is signed, 0xE4 would index at -28; the cast makes it 228.
        return kSingleCharacters.texts[static_cast<unsigned char>(c)];
    }
}

std::size_t str_escape(const char* source, std::ptrdiff_t n, char* destination,
                       std::size_t capacity) {
    if (source == nullptr)
        return static_cast<std::size_t>(-1);
    if (n == 0) {
        if (destination != nullptr && capacity > 0)
            destination[0] = '\0';
        return 0;
    }
    const size_t length = source_length(source, n);
    const size_t room = destination != nullptr && capacity > 0 ? capacity - 1 : 0;
    size_t written = 0;
    size_t total = 0;
    for (size_t i = 0; i < length; ++i) {
        const char* piece = str_escchar(source[i]);
        const size_t pieceLength = escapable(source[i]) ? 2 : 1;
        // An escape is written whole or not at all, so the output never ends in half of one.
        if (written == total && written + pieceLength <= room) {
            std::memcpy(destination + written, piece, pieceLength);
            written += pieceLength;
        }
        // Counts on past a full destination. For a"b and capacity 3 the room is 2: a is written,
        // the quote's escape does not fit, b is held back because written (1) no longer equals
        // total (3), and 4 is returned.
        total += pieceLength;
    }
    if (destination != nullptr && capacity > 0)
        destination[written] = '\0';
    return total;
}
