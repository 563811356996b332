#include "platform/dbserver/oracle_cast_function.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/exact_arithmetic.h"
#include "platform/dbserver/oracle_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

ServerError Ora(ErrorKind kind, int native, const char* text) {
    char number[8];
    std::snprintf(number, sizeof number, "%05d", native);
    return ServerError(kind, std::string("ORA-") + number + ": " + text, native);
}

// "NUMBER(5, 2)" as its name in capitals and its sizes; false for a text that is no type. The
// unit of a length ("VARCHAR2(5 CHAR)", "CHAR(3 BYTE)") is one: a character is a byte in the
// code page texts are held in.
bool ReadType(const std::string& text, std::string& name, std::vector<int>& sizes) {
    size_t i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
    while (i < text.size()) {
        const char c = text[i];
        if (sizes.size() == 1 && (strncasecmp(text.c_str() + i, "CHAR", 4) == 0 ||
                                  strncasecmp(text.c_str() + i, "BYTE", 4) == 0)) {
            i += 4;
            continue;
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            const bool negative = c == '-';
            int size = 0;
            for (i += negative ? 1 : 0;
                 i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                 size < 1000;
                 ++i)
                size = size * 10 + (text[i] - '0');
            sizes.push_back(negative ? -size : size);
        } else if (c == ' ' || c == '(' || c == ',' || c == ')') {
            ++i;
        } else {
            return false;
        }
    }
    return !name.empty();
}

// The value as a number of SQLite, as Oracle converts a text; false when it is none.
bool NumberOf(sqlite3_value* value, double& number) {
    const int type = sqlite3_value_numeric_type(value);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return false;
    number = sqlite3_value_double(value);
    return true;
}

void ToNumber(sqlite3_context* context, sqlite3_value* value, int precision, int scale) {
    const bool integer = sqlite3_value_numeric_type(value) == SQLITE_INTEGER;
    double number = 0;
    if (!NumberOf(value, number))
        return FailFunction(context, Ora(ErrorKind::Conversion, 1722, "invalid number"));
    if (integer && scale >= 0) {
        const sqlite3_int64 whole = sqlite3_value_int64(value);
        const double limit = std::pow(10.0, precision - scale);
        if (std::fabs(static_cast<double>(whole)) >= limit)
            return FailFunction(context, Ora(ErrorKind::Overflow, 1438,
                                             "value larger than specified precision allowed "
                                             "for this column"));
        return sqlite3_result_int64(context, whole);
    }
    const double factor = std::pow(10.0, scale);
    const double rounded = std::round(number * factor) / factor;
    if (std::fabs(rounded) >= std::pow(10.0, precision - scale))
        return FailFunction(context, Ora(ErrorKind::Overflow, 1438,
                                         "value larger than specified precision allowed for "
                                         "this column"));
    if (scale <= 0 && std::fabs(rounded) < 9.2e18)
        return sqlite3_result_int64(context, static_cast<sqlite3_int64>(rounded));
    sqlite3_result_double(context, rounded);
}

void ToText(sqlite3_context* context, sqlite3_value* value, size_t length, bool padded) {
    std::string text = ArgumentText(value);
    const size_t count = CharacterCount(text);
    if (count > length)
        return FailFunction(context, Ora(ErrorKind::Overflow, 25137, "Data value out of range"));
    if (padded)
        text.append(length - count, ' ');
    ResultText(context, text);
}

// A DATE stays; a text is read in the session's date format, as TO_DATE without a format reads
// it; a number is no DATE.
void ToDate(sqlite3_context* context, sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return FailFunction(context, Ora(ErrorKind::Conversion, 932,
                                         "inconsistent datatypes: expected DATE got NUMBER"));
    ServerTime time = 0;
    if (const OracleDateError error = ParseOracleTime(ArgumentText(value), time);
        error != OracleDateError::None)
        return FailFunction(context, OracleDateFailure(error));
    const std::optional<std::string> text = FormatOracleTime(time);
    if (!text)
        return FailFunction(context, OracleDateFailure(OracleDateError::Year));
    ResultText(context, *text);
}

// vtl_ora_cast('type', x)
void CastFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    std::string name;
    std::vector<int> sizes;
    if (!ReadType(ArgumentText(argv[0]), name, sizes))
        return FailFunction(context, Ora(ErrorKind::Syntax, 902, "invalid datatype"));
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    if (name == "NUMBER" && sizes.empty()) { // a NUMBER of any scale
        double number = 0;
        if (!NumberOf(argv[1], number))
            return FailFunction(context, Ora(ErrorKind::Conversion, 1722, "invalid number"));
        if (sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER)
            return sqlite3_result_int64(context, sqlite3_value_int64(argv[1]));
        return ResultOracleNumber(context, number); // beyond NUMBER's range ORA-01426
    }
    if (name == "NUMBER" || name == "NUMERIC" || name == "DECIMAL") {
        const int precision = sizes.empty() ? 38 : sizes[0];
        const int scale = sizes.size() > 1 ? sizes[1] : 0;
        return ToNumber(context, argv[1], precision, scale);
    }
    if (name == "INTEGER" || name == "INT" || name == "SMALLINT")
        return ToNumber(context, argv[1], 38, 0);
    if (name == "DATE")
        return ToDate(context, argv[1]);
    const size_t length = sizes.empty() ? 1 : static_cast<size_t>(std::max(sizes[0], 1));
    if (name == "CHAR" || name == "NCHAR")
        return ToText(context, argv[1], length, true);
    ToText(context, argv[1], length, false); // VARCHAR2, VARCHAR, NVARCHAR2
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_ora_cast", 2, true, CastFunction},
};

} // namespace

void AttachOracleCastFunction(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
