#pragma once
// The types the servers give the results of the functions the translators serve, in one table per
// personality: the comparison typing (comparison_types.h) and the translators read a function's
// result type here, so that a function compares, converts and reckons as its server types it.
// Pure; any thread.

#include <span>
#include <string_view>

namespace platform::dbserver {

enum class NumberDialect { MSSql, Oracle };

// How a function's result is typed.
enum class ResultRule {
    Text,      // a character type
    Number,    // a number of the entry's number type
    Datetime,  // MS SQL datetime, Oracle DATE
    First,     // the type of its first argument (ISNULL, NVL, NULLIF, ABS, SUM, MIN, ...)
    Arguments, // the highest of its arguments' types (COALESCE), as the server ranks them
    Second,    // the type of its second argument (NVL2)
    Decode,    // the type of DECODE's first result, its third argument
    Cast,      // the type that CAST or CONVERT names
};

struct FunctionResult {
    std::string_view name; // in capitals
    ResultRule rule;
    // Of a Number result: its MS SQL type ("int", "float", "bigint", "numeric(38,0)");
    // "number" for Oracle.
    std::string_view number;
};

// The entry of the function named name (case ignored) in the dialect's table; nullptr for a
// function the personality does not serve.
const FunctionResult* FunctionResultOf(NumberDialect dialect, std::string_view name);

// Every entry of the dialect's table.
std::span<const FunctionResult> FunctionResults(NumberDialect dialect);

} // namespace platform::dbserver
