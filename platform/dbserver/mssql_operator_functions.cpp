#include "platform/dbserver/mssql_operator_functions.h"

#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace platform::dbserver {

namespace {

struct Operand {
    enum class Kind { Null, Integer, Real, Time, Text } kind = Kind::Null;
    sqlite3_int64 integer = 0;
    double real = 0;
    ServerTime time = 0;
    std::string text;

    bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    double AsReal() const { return kind == Kind::Integer ? static_cast<double>(integer) : real; }
};

// A text that begins with a date "YYYY-MM-DD" and is a datetime.
bool IsDateText(const std::string& text, ServerTime& time) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    const auto parsed = ParseServerTime(text);
    if (parsed)
        time = *parsed;
    return parsed.has_value();
}

Operand Classify(sqlite3_value* value) {
    Operand operand;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        operand.kind = Operand::Kind::Integer;
        operand.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        operand.kind = Operand::Kind::Real;
        operand.real = sqlite3_value_double(value);
        break;
    default:
        operand.text = ArgumentText(value);
        operand.kind =
            IsDateText(operand.text, operand.time) ? Operand::Kind::Time : Operand::Kind::Text;
        break;
    }
    return operand;
}

// The number a text holds (blanks around allowed), as the server converts it for arithmetic.
bool ToNumber(Operand& operand) {
    const size_t first = operand.text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const std::string text =
        operand.text.substr(first, operand.text.find_last_not_of(" \t") - first + 1);
    char* end = nullptr;
    errno = 0;
    const long long integer = std::strtoll(text.c_str(), &end, 10);
    if (*end == '\0' && errno != ERANGE) {
        operand.kind = Operand::Kind::Integer;
        operand.integer = integer;
        return true;
    }
    const double real = std::strtod(text.c_str(), &end);
    if (*end != '\0')
        return false;
    operand.kind = Operand::Kind::Real;
    operand.real = real;
    return true;
}

ServerError ConversionFailed(const Operand& number) {
    return ServerError(ErrorKind::Conversion,
                       std::string("Conversion failed when converting a varchar value to data "
                                   "type ") +
                           (number.kind == Operand::Kind::Integer ? "int" : "float") + ".",
                       245);
}

// Only a sum beyond 8 bytes overflows here: its operands are bigint.
ServerError Overflow() {
    return ServerError(ErrorKind::Overflow,
                       "Arithmetic overflow error converting expression "
                       "to data type bigint.",
                       8115);
}

// The exact result of numbers a op b where one is an integer beyond a float's and the other a
// float; false, with nothing set, where float arithmetic serves.
bool ExactResult(sqlite3_context* context, ExactOperation operation, const Operand& a,
                 const Operand& b) {
    const auto operand = [](const Operand& o) {
        return ArithmeticOperand{o.kind == Operand::Kind::Integer, o.integer, o.real};
    };
    return ResultExactly(context, operation, operand(a), operand(b),
                         [] { return MSSqlDigitsLost(); });
}

// The float result of a op b, in decimal where the operands are of exact types (decimal).
double FloatResult(ExactOperation operation, const Operand& a, const Operand& b, bool decimal) {
    if (decimal) {
        const auto operand = [](const Operand& o) {
            return ArithmeticOperand{o.kind == Operand::Kind::Integer, o.integer, o.real};
        };
        if (const std::optional<double> result = DecimalFloat(operation, operand(a), operand(b)))
            return *result;
    }
    switch (operation) {
    case ExactOperation::Add:
        return a.AsReal() + b.AsReal();
    case ExactOperation::Subtract:
        return a.AsReal() - b.AsReal();
    case ExactOperation::Multiply:
        return a.AsReal() * b.AsReal();
    case ExactOperation::Divide:
        break;
    }
    return a.AsReal() / b.AsReal();
}

// Numbers a + sign * b (decimal: of exact types, reckoned in decimal).
void Arithmetic(sqlite3_context* context, const Operand& a, const Operand& b, int sign,
                bool decimal) {
    if (a.kind == Operand::Kind::Integer && b.kind == Operand::Kind::Integer) {
        sqlite3_int64 result = 0;
        const bool overflow = sign > 0 ? __builtin_add_overflow(a.integer, b.integer, &result)
                                       : __builtin_sub_overflow(a.integer, b.integer, &result);
        if (overflow)
            return FailFunction(context, Overflow());
        return sqlite3_result_int64(context, result);
    }
    const ExactOperation operation = sign > 0 ? ExactOperation::Add : ExactOperation::Subtract;
    if (ExactResult(context, operation, a, b))
        return;
    sqlite3_result_double(context, FloatResult(operation, a, b, decimal));
}

// A text operand taken as a number beside a number; false after failing the call.
bool TextAsNumber(sqlite3_context* context, Operand& text, const Operand& number) {
    if (ToNumber(text))
        return true;
    FailFunction(context, ConversionFailed(number));
    return false;
}

// time + sign * (days of value)
void TimeArithmetic(sqlite3_context* context, ServerTime time, const Operand& value, int sign) {
    const ServerTime offset =
        value.kind == Operand::Kind::Time ? value.time : ServerTimeOfDays(value.AsReal());
    ResultText(context, FormatServerTime(time + sign * offset));
}

// vtl_add(a, b [, 1]): a + b, a text's concatenation, a time's days; with 1 two numbers of
// exact types in decimal.
void AddFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Operand a = Classify(argv[0]);
    Operand b = Classify(argv[1]);
    using Kind = Operand::Kind;
    if (a.kind == Kind::Null || b.kind == Kind::Null)
        return sqlite3_result_null(context);
    const bool a_text = a.kind == Kind::Text || a.kind == Kind::Time;
    const bool b_text = b.kind == Kind::Text || b.kind == Kind::Time;
    if (a_text && b_text)
        return ResultText(context, a.text + b.text);
    if (a.kind == Kind::Time)
        return TimeArithmetic(context, a.time, b, 1);
    if (b.kind == Kind::Time)
        return TimeArithmetic(context, b.time, a, 1);
    if (a.kind == Kind::Text && !TextAsNumber(context, a, b))
        return;
    if (b.kind == Kind::Text && !TextAsNumber(context, b, a))
        return;
    Arithmetic(context, a, b, 1, argc == 3);
}

void SubtractFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Operand a = Classify(argv[0]);
    Operand b = Classify(argv[1]);
    using Kind = Operand::Kind;
    if (a.kind == Kind::Null || b.kind == Kind::Null)
        return sqlite3_result_null(context);
    if (a.kind == Kind::Time && (b.kind == Kind::Time || b.IsNumber()))
        return TimeArithmetic(context, a.time, b, -1);
    if (a.IsNumber() && b.kind == Kind::Time)
        return ResultText(context, FormatServerTime(ServerTimeOfDays(a.AsReal()) - b.time));
    if (!a.IsNumber() && !b.IsNumber())
        return FailFunction(context,
                            ServerError(ErrorKind::Conversion,
                                        "Operand data type varchar is invalid for subtract "
                                        "operator.",
                                        8117));
    if (!a.IsNumber() && !TextAsNumber(context, a, b))
        return;
    if (!b.IsNumber() && !TextAsNumber(context, b, a))
        return;
    Arithmetic(context, a, b, -1, argc == 3);
}

// vtl_int(x): x, a result of the server's int arithmetic, which fails beyond the int range.
void IntFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    const bool beyond = (type == SQLITE_INTEGER && (sqlite3_value_int64(argv[0]) < INT32_MIN ||
                                                    sqlite3_value_int64(argv[0]) > INT32_MAX)) ||
                        (type == SQLITE_FLOAT && !(sqlite3_value_double(argv[0]) >= INT32_MIN &&
                                                   sqlite3_value_double(argv[0]) <= INT32_MAX));
    if (beyond)
        return FailFunction(context, ServerError(ErrorKind::Overflow,
                                                 "Arithmetic overflow error converting "
                                                 "expression to data type int.",
                                                 8115));
    sqlite3_result_value(context, argv[0]);
}

// vtl_bigint(x): x, a result of the server's bigint arithmetic of integers, which the engine gives
// as a float only beyond the 8 bytes of a bigint.
void BigintFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        return FailFunction(context, Overflow());
    sqlite3_result_value(context, argv[0]);
}

// vtl_float(x): x, a result of float arithmetic, which fails where the engine's float is beyond
// any finite value (the server has no infinities).
void FloatFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT &&
        !std::isfinite(sqlite3_value_double(argv[0])))
        return FailFunction(context, ServerError(ErrorKind::Overflow,
                                                 "Arithmetic overflow error converting "
                                                 "expression to data type float.",
                                                 8115));
    sqlite3_result_value(context, argv[0]);
}

// The two operands of * or / as numbers (a text converted as for +); false when the call is
// answered already: NULL for a NULL operand, the failure for a text that holds no number.
bool NumberOperands(sqlite3_context* context, sqlite3_value** argv, Operand& a, Operand& b) {
    a = Classify(argv[0]);
    b = Classify(argv[1]);
    if (a.kind == Operand::Kind::Null || b.kind == Operand::Kind::Null) {
        sqlite3_result_null(context);
        return false;
    }
    return (a.IsNumber() || TextAsNumber(context, a, b)) &&
           (b.IsNumber() || TextAsNumber(context, b, a));
}

// a * b of numbers (a text converted as for +), exact where an integer beyond a float's meets a
// float; integers beyond 8 bytes overflow. vtl_multiply(a, b, 1) multiplies numbers of exact
// types in decimal.
void MultiplyFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Operand a;
    Operand b;
    if (!NumberOperands(context, argv, a, b))
        return;
    using Kind = Operand::Kind;
    if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
        sqlite3_int64 result = 0;
        if (__builtin_mul_overflow(a.integer, b.integer, &result))
            return FailFunction(context, Overflow());
        return sqlite3_result_int64(context, result);
    }
    if (ExactResult(context, ExactOperation::Multiply, a, b))
        return;
    sqlite3_result_double(context, FloatResult(ExactOperation::Multiply, a, b, argc == 3));
}

// a / b of numbers (a text converted as for +): integers divide as integers, an integer beyond a
// float's digits by a float exactly; the translator checks b for zero before. vtl_divide(a, b, 1)
// divides decimals, which the engine holds as integers where they are whole numbers: integers
// keep the quotient's fraction (5.00 / 2 is 2.5), exactly where the quotient is whole.
void DivideFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Operand a;
    Operand b;
    if (!NumberOperands(context, argv, a, b))
        return;
    using Kind = Operand::Kind;
    if (argc == 3 && a.kind == Kind::Integer && b.kind == Kind::Integer) {
        std::int64_t quotient = 0;
        switch (ExactQuotient({true, a.integer, 0}, {true, b.integer, 0}, quotient)) {
        case Exactness::Integer:
            return sqlite3_result_int64(context, quotient);
        case Exactness::Lost:
            return FailFunction(context, MSSqlDigitsLost());
        case Exactness::Float:
            return sqlite3_result_double(context, FloatResult(ExactOperation::Divide, a, b, true));
        }
    }
    if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
        if (b.integer == -1) // the only quotient beyond 8 bytes: of the least integer
            return a.integer == INT64_MIN ? FailFunction(context, Overflow())
                                          : sqlite3_result_int64(context, -a.integer);
        return sqlite3_result_int64(context, a.integer / b.integer);
    }
    if (ExactResult(context, ExactOperation::Divide, a, b))
        return;
    sqlite3_result_double(context, FloatResult(ExactOperation::Divide, a, b, argc == 3));
}

// The server's name of the type of a value the engine holds.
std::string_view ValueTypeName(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return "int";
    case SQLITE_FLOAT:
        return "float";
    default:
        return "varchar";
    }
}

// vtl_bit_xor(a, b): a ^ b, bit by bit, of integers (NULL for NULL); any other value fails as the
// server's operator fails for a type that is no integer's (402).
void BitXorFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER ||
        sqlite3_value_type(argv[1]) != SQLITE_INTEGER)
        return FailFunction(context, ServerError(ErrorKind::Conversion,
                                                 "The data types " +
                                                     std::string(ValueTypeName(argv[0])) +
                                                     " and " +
                                                     std::string(ValueTypeName(argv[1])) +
                                                     " are incompatible in the '^' operator.",
                                                 402));
    sqlite3_result_int64(context, sqlite3_value_int64(argv[0]) ^ sqlite3_value_int64(argv[1]));
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_int", 1, true, IntFunction},           {"vtl_bigint", 1, true, BigintFunction},
    {"vtl_float", 1, true, FloatFunction},       {"vtl_add", 2, true, AddFunction},
    {"vtl_add", 3, true, AddFunction},           {"vtl_subtract", 2, true, SubtractFunction},
    {"vtl_subtract", 3, true, SubtractFunction}, {"vtl_multiply", 2, true, MultiplyFunction},
    {"vtl_multiply", 3, true, MultiplyFunction}, {"vtl_divide", 2, true, DivideFunction},
    {"vtl_divide", 3, true, DivideFunction},    {"vtl_bit_xor", 2, true, BitXorFunction},
};

} // namespace

void AttachMSSqlOperatorFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
