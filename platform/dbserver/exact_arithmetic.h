#pragma once
// The sum, difference, product and quotient of an 8-byte integer beyond the integers an 8-byte
// float holds (2^53) and a float, computed exactly as the servers compute with their exact number
// types: the float read as the decimal of its 15 significant digits (the number literal or column
// value it came from). SQLite would round such an integer to a float and change its last digits.
// Pure functions; any thread.

#include "platform/dbserver/server_error.h"

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3_context;
struct sqlite3_value;

namespace platform::dbserver {

enum class ExactOperation { Add, Subtract, Multiply, Divide };

enum class Exactness {
    Float,   // no integer beyond a float, or no decimal float: float arithmetic serves
    Integer, // the exact result is an 8-byte integer: the result given
    Lost,    // the exact result is no 8-byte integer: a float would change its digits
};

// a op b of two numbers, each an integer (integer set) or a float; Float when float arithmetic
// (or SQLite's of two integers) keeps the result's digits.
struct ArithmeticOperand {
    bool integer = false;
    std::int64_t whole = 0; // the integer
    double real = 0;        // the float
};
Exactness ExactArithmetic(ExactOperation operation, const ArithmeticOperand& a,
                          const ArithmeticOperand& b, std::int64_t& result);

// a / b (b not zero) as an exact number type divides (ExactArithmetic's Divide): an integer
// quotient of integers, or of an integer beyond a float's and a float, is the Integer it is;
// another quotient of such an integer is Lost (more digits than a float keeps); Float otherwise.
Exactness ExactQuotient(const ArithmeticOperand& a, const ArithmeticOperand& b,
                        std::int64_t& result);

// a op b of two numbers of exact types (decimal, numeric, money; Oracle's NUMBER) as the servers
// reckon them, in decimal: each float read as the decimal of its 15 significant digits (the
// literal or column value it came from), the exact result (a quotient to 19 significant digits at
// least) given as the float nearest to it, so that 151 * 0.1 is 15.1 and 0.10 * 3 is 0.3. None
// where a float has no such decimal or the digits do not fit 16 bytes: float arithmetic serves.
std::optional<double> DecimalFloat(ExactOperation operation, const ArithmeticOperand& a,
                                   const ArithmeticOperand& b);

// a % b (MOD(a, b)) of two numbers of exact types, reckoned in decimal as DecimalFloat reckons:
// the remainder of the dividend's sign (151 % 0.1 is 0, 151 % 0.7 is 0.5). None for a divisor of
// zero, or where DecimalFloat gives none.
std::optional<double> DecimalRemainder(const ArithmeticOperand& a, const ArithmeticOperand& b);

// Sets the call's result to a op b when ExactArithmetic does not answer Float: the exact integer,
// or the failure lost() when the digits would change. False, with nothing set, for Float.
bool ResultExactly(sqlite3_context* context, ExactOperation operation, const ArithmeticOperand& a,
                   const ArithmeticOperand& b, ServerError (*lost)());
// The operand of a number value (SQLite's integer or float).
ArithmeticOperand OperandOf(sqlite3_value* number);

// The servers' refusal of a value that needs more digits than a float or an 8-byte integer keeps
// (the column's type for MS SQL: "numeric", "bigint").
ServerError MSSqlDigitsLost(const std::string& type = "numeric");
ServerError OracleDigitsLost();

// Sets the call's result to x, a result of Oracle's NUMBER arithmetic, as a NUMBER holds it: a
// magnitude below 1e-130 is 0; one of 1e126 or more (an infinity too) fails the call with
// OracleNumericOverflow().
void ResultOracleNumber(sqlite3_context* context, double x);
ServerError OracleNumericOverflow();

} // namespace platform::dbserver
