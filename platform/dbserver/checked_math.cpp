#include "platform/dbserver/checked_math.h"

#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/oracle_calendar_functions.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <type_traits>

namespace platform::dbserver {

namespace {

// MS SQL Server's answers.
struct MSSql {
    static ServerError DivideByZero() {
        return ServerError(ErrorKind::Overflow, "Divide by zero error encountered.", 8134);
    }
    static ServerError OutOfDomain(sqlite3_value*) {
        return ServerError(ErrorKind::Overflow, "An invalid floating point operation occurred.",
                           3623);
    }
    static ServerError TooLarge() {
        return ServerError(ErrorKind::Overflow,
                           "Arithmetic overflow error converting expression to data type float.",
                           8115);
    }
    static ServerError NoNumber() {
        return ServerError(ErrorKind::Conversion, "Error converting data type varchar to float.",
                           8114);
    }
};

// A number as Oracle writes it in a message: 0.5 as .5, -0.5 as -.5.
std::string OracleNumberText(sqlite3_value* value) {
    char text[40];
    if (sqlite3_value_numeric_type(value) == SQLITE_INTEGER)
        std::snprintf(text, sizeof text, "%lld",
                      static_cast<long long>(sqlite3_value_int64(value)));
    else
        std::snprintf(text, sizeof text, "%.15g", sqlite3_value_double(value));
    std::string out = text;
    const size_t digits = out[0] == '-' ? 1 : 0;
    if (out.compare(digits, 2, "0.") == 0)
        out.erase(digits, 1);
    return out;
}

// Oracle's answers.
struct Oracle {
    static ServerError DivideByZero() {
        return ServerError(ErrorKind::Overflow, "ORA-01476: divisor is equal to zero", 1476);
    }
    static ServerError OutOfDomain(sqlite3_value* argument) {
        return ServerError(
            ErrorKind::Overflow,
            "ORA-01428: argument '" + OracleNumberText(argument) + "' is out of range", 1428);
    }
    static ServerError TooLarge() { return OracleNumericOverflow(); }
    static ServerError NoNumber() {
        return ServerError(ErrorKind::Conversion, "ORA-01722: invalid number", 1722);
    }
};

bool IsNumber(sqlite3_value* value) {
    const int type = sqlite3_value_numeric_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// x itself, unless it is zero. A text that holds no number is left to the operator.
template <class Server> void DivisorFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const int type = sqlite3_value_numeric_type(argv[0]);
    const bool zero = (type == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == 0) ||
                      (type == SQLITE_FLOAT && sqlite3_value_double(argv[0]) == 0.0);
    if (zero)
        return FailFunction(context, Server::DivideByZero());
    sqlite3_result_value(context, argv[0]);
}

// vtl_mod(a, b): a % b as MS SQL Server computes it: the remainder of integers as an integer, of
// decimals with their fraction, reckoned in decimal (7 % 1.5 is 1.0, not SQLite's remainder of
// the integer parts); a divisor of zero fails the statement.
void ModFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    for (int i = 0; i < 2; ++i) {
        if (!IsNumber(argv[i]))
            return FailFunction(
                context, ServerError(ErrorKind::Conversion,
                                     "Conversion failed when converting the varchar value '" +
                                         ArgumentText(argv[i]) + "' to data type int.",
                                     245));
    }
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        if (b == 0)
            return FailFunction(context, MSSql::DivideByZero());
        // b = -1 would overflow for the smallest a; its remainder is 0 anyway.
        return sqlite3_result_int64(context, b == -1 ? 0 : a % b);
    }
    const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
    if (b == 0)
        return FailFunction(context, MSSql::DivideByZero());
    // Decimals in decimal: 151 % 0.1 is 0, where the floats' remainder is nearly 0.1.
    const std::optional<double> exact = DecimalRemainder(OperandOf(argv[0]), OperandOf(argv[1]));
    sqlite3_result_double(context, exact ? *exact : std::fmod(a, b));
}

// The functions whose domain is checked; a function gives none for arguments outside it.
enum class Math { Sqrt, Ln, Log10, LogBase, Power, Asin, Acos };

std::optional<double> Evaluate(Math function, double a, double b) {
    switch (function) {
    case Math::Sqrt:
        return a < 0 ? std::nullopt : std::optional(std::sqrt(a));
    case Math::Ln:
        return a <= 0 ? std::nullopt : std::optional(std::log(a));
    case Math::Log10:
        return a <= 0 ? std::nullopt : std::optional(std::log10(a));
    case Math::LogBase: // LOG(a, b): the logarithm of b to the base a
        return a <= 0 || a == 1 || b <= 0 ? std::nullopt : std::optional(std::log(b) / std::log(a));
    case Math::Power:
        if ((a < 0 && b != std::trunc(b)) || (a == 0 && b < 0))
            return std::nullopt;
        return std::pow(a, b);
    case Math::Asin:
        return std::fabs(a) > 1 ? std::nullopt : std::optional(std::asin(a));
    case Math::Acos:
        return std::fabs(a) > 1 ? std::nullopt : std::optional(std::acos(a));
    }
    return std::nullopt;
}

// The argument that puts a call outside its function's domain: the base of LOG unless only the
// number is wrong, else the first.
sqlite3_value* Culprit(Math function, sqlite3_value** argv) {
    if (function == Math::LogBase) {
        const double base = sqlite3_value_double(argv[0]);
        return base <= 0 || base == 1 ? argv[0] : argv[1];
    }
    return argv[0];
}

template <class Server, Math function>
void MathFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        if (!IsNumber(argv[i]))
            return FailFunction(context, Server::NoNumber());
    }
    const double a = sqlite3_value_double(argv[0]);
    const double b = argc > 1 ? sqlite3_value_double(argv[1]) : 0;
    const std::optional<double> result = Evaluate(function, a, b);
    if (!result)
        return FailFunction(context, Server::OutOfDomain(Culprit(function, argv)));
    // Oracle's NUMBER holds less than a float: POWER(10, 126) overflows there.
    if constexpr (std::is_same_v<Server, Oracle>)
        return ResultOracleNumber(context, *result);
    if (!std::isfinite(*result))
        return FailFunction(context, Server::TooLarge());
    sqlite3_result_double(context, *result);
}

// x rounded half away from zero (or cut, cut set) to places digits behind the point, tens,
// hundreds, ... for a negative places, as the servers round a decimal: a float read as the
// decimal of its 15 significant digits (2.55, not the float's 2.54999...), of any magnitude.
double RoundedDecimal(double x, int places, bool cut) {
    if (!std::isfinite(x) || x == 0)
        return x;
    char text[64];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(x)); // d.dddddddddddddde[+-]x
    std::string digits = std::string(1, text[0]) + std::string(text + 2, 14);
    const long long point = std::strtoll(std::strchr(text, 'e') + 1, nullptr, 10) + 1;
    const long long kept = point + places; // digits kept from the left
    if (kept >= static_cast<long long>(digits.size()))
        return x;
    if (kept < 0)
        return 0;
    const bool up = !cut && digits[static_cast<size_t>(kept)] >= '5';
    digits.resize(static_cast<size_t>(kept));
    const long long exponent = point - kept; // of the last kept digit's unit
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    if (digits.empty())
        return 0;
    const double rounded = std::strtod((digits + "e" + std::to_string(exponent)).c_str(), nullptr);
    return x < 0 ? -rounded : rounded;
}

// round(x [, places [, function]]) as the servers round a number: half away from zero, to tens,
// hundreds, ... for negative places, an integer to an exact integer; MS SQL's third argument, when
// not 0, cuts the digits off instead.
template <class Server>
void RoundFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // Oracle rounds a date too.
    if constexpr (std::is_same_v<Server, Oracle>) {
        if (IsOracleDate(argv[0]))
            return RoundOracleDate(context, argc, argv);
    }
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        if (!IsNumber(argv[i]))
            return FailFunction(context, Server::NoNumber());
    }
    const long long places =
        argc > 1 ? std::clamp<long long>(sqlite3_value_int64(argv[1]), -400, 400) : 0;
    const bool cut = argc > 2 && sqlite3_value_double(argv[2]) != 0;
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]);
        if (places >= 0)
            return sqlite3_result_int64(context, x);
        if (places < -18)
            return sqlite3_result_int64(context, 0);
        sqlite3_int64 unit = 1;
        for (long long k = 0; k < -places; ++k)
            unit *= 10;
        const sqlite3_int64 rest = x % unit;
        sqlite3_int64 result = x - rest;
        const bool up = !cut && (rest >= 0 ? rest : -rest) * 2 >= unit;
        if (up && __builtin_add_overflow(result, x < 0 ? -unit : unit, &result))
            return FailFunction(context, Server::TooLarge());
        return sqlite3_result_int64(context, result);
    }
    const double rounded =
        RoundedDecimal(sqlite3_value_double(argv[0]), static_cast<int>(places), cut);
    if constexpr (std::is_same_v<Server, Oracle>)
        return ResultOracleNumber(context, rounded); // 9.9e125 rounds beyond NUMBER's range
    sqlite3_result_double(context, rounded);
}

constexpr SqlFunction kMSSqlFunctions[] = {
    {"vtl_divisor", 1, true, DivisorFunction<MSSql>},
    {"vtl_mod", 2, true, ModFunction},
    {"sqrt", 1, true, MathFunction<MSSql, Math::Sqrt>},
    {"log", 1, true, MathFunction<MSSql, Math::Ln>},
    {"log10", 1, true, MathFunction<MSSql, Math::Log10>},
    {"power", 2, true, MathFunction<MSSql, Math::Power>},
    {"asin", 1, true, MathFunction<MSSql, Math::Asin>},
    {"acos", 1, true, MathFunction<MSSql, Math::Acos>},
    {"vtl_round", 2, true, RoundFunction<MSSql>},
    {"vtl_round", 3, true, RoundFunction<MSSql>},
};

constexpr SqlFunction kOracleFunctions[] = {
    {"vtl_divisor", 1, true, DivisorFunction<Oracle>},
    {"sqrt", 1, true, MathFunction<Oracle, Math::Sqrt>},
    {"ln", 1, true, MathFunction<Oracle, Math::Ln>},
    {"log", 2, true, MathFunction<Oracle, Math::LogBase>},
    {"power", 2, true, MathFunction<Oracle, Math::Power>},
    {"asin", 1, true, MathFunction<Oracle, Math::Asin>},
    {"acos", 1, true, MathFunction<Oracle, Math::Acos>},
    {"vtl_round", 1, true, RoundFunction<Oracle>},
    {"vtl_round", 2, true, RoundFunction<Oracle>},
};

} // namespace

bool IsNonZeroNumberLiteral(std::string_view literal) {
    // By its value: a literal too small for a float (1e-400) reads as zero, as on the servers.
    const std::string text(literal);
    return std::strtod(text.c_str(), nullptr) != 0.0;
}

void AttachMSSqlCheckedMath(ServerConnection& connection) {
    RegisterFunctions(connection, kMSSqlFunctions);
}

void AttachOracleCheckedMath(ServerConnection& connection) {
    RegisterFunctions(connection, kOracleFunctions);
}

} // namespace platform::dbserver
