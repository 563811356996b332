#pragma once
// Number conversions of the evaluator with its 32-bit rules, shared by its files. Pure functions.

#include "script/expr_node.h"

#include <cstdint>

// A double truncated toward zero into 32 bits, clamped to the range (NaN gives 0).
std::int32_t expr_trunc32(double value);

// What the state's standard readers give for a value that is no string (a string reads its
// substituted text instead): integers and truth values as they stand, a double truncated (as a
// long) or as it is, a time's low 32 bits unsigned; 0 for every other type.
inline std::int32_t expr_long_of(const ExprNode& value) {
    switch (value.type) {
    case script::kExprInt:
    case script::kExprLong:
    case script::kExprBool:
        return value.value.integer;
    case script::kExprDouble:
        return expr_trunc32(value.value.real);
    case script::kExprTime:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.value.time));
    default:
        return 0;
    }
}

inline double expr_double_of(const ExprNode& value) {
    switch (value.type) {
    case script::kExprInt:
    case script::kExprLong:
    case script::kExprBool:
        return value.value.integer;
    case script::kExprDouble:
        return value.value.real;
    case script::kExprTime:
        return static_cast<std::uint32_t>(value.value.time);
    default:
        return 0.0;
    }
}
