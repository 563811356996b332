#include "platform/dbserver/oracle_number_functions.h"

#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace platform::dbserver {

namespace {

// Both values as numbers; false (and the call failed or NULL) otherwise.
bool Numbers(sqlite3_context* context, sqlite3_value** argv) {
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return false;
        }
        const int type = sqlite3_value_numeric_type(argv[i]);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
            FailFunction(context,
                         ServerError(ErrorKind::Conversion, "ORA-01722: invalid number", 1722));
            return false;
        }
    }
    return true;
}

void ModFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (!Numbers(context, argv))
        return;
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 m = sqlite3_value_int64(argv[0]), n = sqlite3_value_int64(argv[1]);
        // n = -1 would overflow for the smallest m; its remainder is 0 anyway.
        return sqlite3_result_int64(context, n == 0 ? m : n == -1 ? 0 : m % n);
    }
    const double m = sqlite3_value_double(argv[0]), n = sqlite3_value_double(argv[1]);
    if (n == 0)
        return sqlite3_result_double(context, m);
    // NUMBER values in decimal: MOD(151, 0.1) is 0, where the floats' remainder is nearly 0.1.
    const std::optional<double> exact = DecimalRemainder(OperandOf(argv[0]), OperandOf(argv[1]));
    sqlite3_result_double(context, exact ? *exact : std::fmod(m, n));
}

// a op b of two NUMBER values, reckoned in decimal as Oracle does (0.1 * 3 is 0.3); in floats
// where a value is no decimal of 15 significant digits; beyond NUMBER's range as it fails.
void DecimalResult(sqlite3_context* context, ExactOperation operation, sqlite3_value** argv) {
    if (const std::optional<double> result =
            DecimalFloat(operation, OperandOf(argv[0]), OperandOf(argv[1])))
        return ResultOracleNumber(context, *result);
    const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
    ResultOracleNumber(context, operation == ExactOperation::Multiply ? a * b : a / b);
}

// vtl_ora_multiply(a, b): a * b, exact where an integer beyond a float's meets a float.
void MultiplyFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (!Numbers(context, argv))
        return;
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER &&
        sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER) {
        sqlite3_int64 product = 0;
        if (!__builtin_mul_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]),
                                    &product))
            return sqlite3_result_int64(context, product);
    }
    if (ResultExactly(context, ExactOperation::Multiply, OperandOf(argv[0]), OperandOf(argv[1]),
                      OracleDigitsLost))
        return;
    DecimalResult(context, ExactOperation::Multiply, argv);
}

// vtl_ora_divide(a, b): a / b as Oracle divides, no integer division (7 / 2 is 3.5), exact where
// an integer beyond a float's digits takes part; the translator checks b for zero before.
void DivideFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (!Numbers(context, argv))
        return;
    if (ResultExactly(context, ExactOperation::Divide, OperandOf(argv[0]), OperandOf(argv[1]),
                      OracleDigitsLost))
        return;
    DecimalResult(context, ExactOperation::Divide, argv);
}

void BitandFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (!Numbers(context, argv))
        return;
    sqlite3_result_int64(context, sqlite3_value_int64(argv[0]) & sqlite3_value_int64(argv[1]));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// vtl_ora_number(x): x as a number, as Oracle converts a text to a NUMBER: blanks around, a sign,
// digits with a point, an exponent; ORA-01722 for a text that is none, ORA-01426 for one beyond
// NUMBER's range, 0 for one below it. A number stays itself.
void NumberFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return sqlite3_result_value(context, argv[0]);
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view number(text ? text : "");
    const size_t first = number.find_first_not_of(" \t\r\n");
    number = first == std::string_view::npos
                 ? std::string_view()
                 : number.substr(first, number.find_last_not_of(" \t\r\n") - first + 1);
    size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        ++i;
    size_t digits = 0;
    for (; i < number.size() && IsDigit(number[i]); ++i)
        ++digits;
    bool exact = true;
    if (i < number.size() && number[i] == '.') {
        exact = false;
        for (++i; i < number.size() && IsDigit(number[i]); ++i)
            ++digits;
    }
    bool valid = digits > 0;
    if (valid && i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        exact = false;
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            ++i;
        valid = i < number.size();
        for (; i < number.size() && IsDigit(number[i]); ++i) {
        }
    }
    if (!valid || i != number.size())
        return FailFunction(context,
                            ServerError(ErrorKind::Conversion, "ORA-01722: invalid number", 1722));
    const std::string digits_text(number);
    if (exact) {
        errno = 0;
        const long long whole = std::strtoll(digits_text.c_str(), nullptr, 10);
        if (errno != ERANGE)
            return sqlite3_result_int64(context, whole);
    }
    // NUMBER holds magnitudes from 1e-130 to below 1e126: a text beyond overflows, one below is 0.
    ResultOracleNumber(context, std::strtod(digits_text.c_str(), nullptr));
}

// vtl_ora_checked(x): x, a NUMBER result the engine reckoned (a SUM), as a NUMBER holds it.
void CheckedFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT)
        return sqlite3_result_value(context, argv[0]);
    ResultOracleNumber(context, sqlite3_value_double(argv[0]));
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_ora_checked", 1, true, CheckedFunction},
    {"vtl_ora_number", 1, true, NumberFunction},
    {"mod", 2, true, ModFunction},
    {"bitand", 2, true, BitandFunction},
    {"vtl_ora_multiply", 2, true, MultiplyFunction},
    {"vtl_ora_divide", 2, true, DivideFunction},
};

} // namespace

void AttachOracleNumberFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
