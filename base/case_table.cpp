#include "base/case_table.h"

namespace {

// Blocks of this many characters are checked and changed with loops of a fixed count, which the
// compiler turns into vector instructions.
constexpr std::size_t kBlock = 16;

// True when the block holds only ASCII codes, and no NUL where a NUL ends the text.
bool plain_block(const unsigned char* block, bool stopAtNul) {
    // A code above 127 has its high bit set, and so has a NUL less one.
    const unsigned char nulMask = stopAtNul ? 0xFF : 0;
    unsigned char flags = 0;
    for (std::size_t k = 0; k < kBlock; ++k)
        flags |= block[k] | (static_cast<unsigned char>(block[k] - 1) & nulMask);
    return flags < 0x80;
}

} // namespace

void case_through_table(char* text, std::size_t length, const unsigned char* table, bool upper,
                        bool stopAtNul) {
    unsigned char* codes = reinterpret_cast<unsigned char*>(text);
    // The letters to change are the 26 from first on; their case is bit 0x20.
    const unsigned char first = upper ? 'a' : 'A';
    std::size_t i = 0;
    for (; i + kBlock <= length && plain_block(codes + i, stopAtNul); i += kBlock)
        for (std::size_t k = i; k < i + kBlock; ++k)
            codes[k] =
                static_cast<unsigned char>(codes[k] - first) < 26 ? codes[k] ^ 0x20 : codes[k];
    // The rest, from the first block with another code, one by one.
    for (; i < length && !(stopAtNul && codes[i] == 0); ++i)
        codes[i] = table[codes[i]];
}
