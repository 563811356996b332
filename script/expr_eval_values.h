#pragma once
// Number conversions of the evaluator with its 32-bit rules, shared by its files. Pure functions.

#include <cstdint>

// A double truncated toward zero into 32 bits, clamped to the range (NaN gives 0).
std::int32_t expr_trunc32(double value);
// The C library's integer reading of a text, clamped to 32 bits.
std::int32_t expr_atol32(const char* text);
