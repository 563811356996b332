#pragma once
// The rights letters of a public-function declaration turned into the function's flags.

#include <cstdint>

// Flags of the letters C 1, R 2, W 4, D 8, X 0x4000 (either case): after leading white space at
// most the first ten characters are looked at, other characters are skipped, and at most four
// recognised letters count. 0 for a null text.
std::uint32_t public_func_rights(const char* letters);
