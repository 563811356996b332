#pragma once
// The hash of public-function names and the number of buckets a function table spreads them
// over. Pure functions, any thread.

#include <cstdint>

// Number of buckets of a function table; a name's bucket is its hash modulo this.
inline constexpr int kPubFuncBuckets = 19;

// 0 for a null text. Over length bytes (0: the whole text), stopping at the first NUL:
// h = 2h + c from h = 0, with A to Z taken in lower case, bytes unsigned, wrapping at 32 bits.
std::uint32_t pubfunc_hash(const char* text, int length);
