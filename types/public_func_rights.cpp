/*
 * Turns rights letters into a flag word by OR-ing in one bit for each recognised letter.
 */
#include "types/public_func_rights.h"

#include <cctype>

namespace {

constexpr int kLettersLookedAt = 10;
constexpr int kLettersCounted = 4;

std::uint32_t letter_flag(char c) {
    // toupper is undefined for negative values other than EOF, hence the cast.
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'C':
        return 0x1;
    case 'R':
        return 0x2;
    case 'W':
        return 0x4;
    case 'D':
        return 0x8;
    case 'X':
        return 0x4000;
    default:
        return 0;
    }
}

} // namespace

std::uint32_t public_func_rights(const char* letters) {
    if (letters == nullptr)
        return 0;
    while (std::isspace(static_cast<unsigned char>(*letters)))
        ++letters;
    std::uint32_t flags = 0;
    int counted = 0;
    // Repeats use up the count too: "RRRRW" stops after the fourth R and gives 0x2, while "rw-x"
    // gives 0x2 | 0x4 | 0x4000 = 0x4006.
    for (int i = 0; i < kLettersLookedAt && letters[i] != '\0' && counted < kLettersCounted; ++i) {
        const std::uint32_t flag = letter_flag(letters[i]);
        if (flag != 0) {
            flags |= flag;
            ++counted;
        }
    }
    return flags;
}
