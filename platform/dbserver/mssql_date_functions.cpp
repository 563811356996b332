#include "platform/dbserver/mssql_date_functions.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace platform::dbserver {

namespace {

// A statement that reads the clock for every row (the journal's purge) reads the same millisecond
// many times over: the text of the last one read on this thread is written only once. The text
// is held in place (no destructor), since a session ended while the process exits may still
// read the clock after this thread's objects are gone.
void GetDateFunction(sqlite3_context* context, int, sqlite3_value**) {
    struct Reading {
        ServerTime time = -1;
        std::size_t size = 0;
        char text[40];
    };
    thread_local Reading last;
    // A datetime, in the server's steps of 1/300 second.
    const ServerTime clock = LocalServerNow();
    const ServerTime now = KeptServerTime(clock, ServerTimeType::DateTime).value_or(clock);
    if (now != last.time) {
        const std::string text = FormatServerTime(now);
        if (text.size() > sizeof last.text)
            return ResultText(context, text);
        std::memcpy(last.text, text.data(), text.size());
        last.size = text.size();
        last.time = now;
    }
    sqlite3_result_text64(context, last.text, last.size, SQLITE_TRANSIENT, SQLITE_UTF8);
}

// datediff('datepart', from, to): an int, failing for a difference beyond its range.
void DateDiffFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const DateOrder order = SessionDateOrder(context);
    const auto from = ServerTimeOfValue(argv[1], order);
    const auto to = ServerTimeOfValue(argv[2], order);
    if (!from || !to)
        return FailFunction(context, DateConversionError(from ? argv[2] : argv[1]));
    const std::string datepart = ArgumentText(argv[0]);
    const auto difference = ServerTimeDifference(datepart, *from, *to);
    if (!difference)
        return FailFunction(
            context, ServerError(ErrorKind::Syntax,
                                 "'" + datepart + "' is not a recognized datediff option.", 155));
    if (*difference < std::numeric_limits<std::int32_t>::min() ||
        *difference > std::numeric_limits<std::int32_t>::max())
        return FailFunction(
            context,
            ServerError(ErrorKind::Overflow,
                        "The datediff function resulted in an overflow. The number of dateparts "
                        "separating two date/time instances is too large. Try to use datediff "
                        "with a less precise datepart.",
                        535));
    sqlite3_result_int64(context, *difference);
}

// dateadd('datepart', number, time); the number is truncated to an integer.
void DateAddPartFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto time = ServerTimeOfValue(argv[2], SessionDateOrder(context));
    if (!time)
        return FailFunction(context, DateConversionError(argv[2]));
    const std::string datepart = ArgumentText(argv[0]);
    bool known = false;
    const auto sum = ServerTimeAdd(datepart, sqlite3_value_int64(argv[1]), *time, known);
    if (!known)
        return FailFunction(
            context, ServerError(ErrorKind::Syntax,
                                 "'" + datepart + "' is not a recognized dateadd option.", 155));
    if (!sum)
        return FailFunction(
            context, ServerError(ErrorKind::Overflow,
                                 "Adding a value to a 'datetime' column caused an overflow.", 517));
    ResultText(context, FormatServerTime(*sum));
}

// vtl_datetime(x): CAST(x AS datetime).
void DateTimeFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    std::optional<ServerError> error;
    const auto time =
        KeptServerTimeOfValue(argv[0], ServerTimeType::DateTime, SessionDateOrder(context), error);
    if (!time)
        return FailFunction(context, *error);
    ResultText(context, FormatServerTime(*time));
}

// vtl_datetime_stored(x, small): x as a datetime column (small 0) or a smalldatetime column
// (small 1) stores it: NULL, or the time's text; fails with the server's error for a value the
// type refuses. A byte string is left as it is.
void DateTimeStoredFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || type == SQLITE_BLOB)
        return sqlite3_result_value(context, argv[0]);
    std::optional<ServerError> error;
    const auto time = KeptServerTimeOfValue(
        argv[0],
        sqlite3_value_int(argv[1]) != 0 ? ServerTimeType::SmallDateTime : ServerTimeType::DateTime,
        SessionDateOrder(context), error);
    if (!time)
        return FailFunction(context, *error);
    ResultText(context, FormatServerTime(*time));
}

int AttachStoredRule(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_create_function_v2(db, "vtl_datetime_stored", 2,
                                      SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                                      nullptr, DateTimeStoredFunction, nullptr, nullptr, nullptr);
}

// Every connection the process opens knows the rule, the set-up's and tools' own as well as
// the personalities'; a personality's connection registers it once more with itself, so that
// its failures carry the server's numbers.
[[maybe_unused]] const bool kStoredRuleEverywhere = [] {
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(AttachStoredRule)) == SQLITE_OK;
}();

// vtl_datetime_fits(x): 1 for a value a datetime column holds (NULL, a number, a time within
// the type's range); fails with the server's error for a text that is none.
void DateTimeFitsFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
        !ServerTimeOfValue(argv[0], SessionDateOrder(context)))
        return FailFunction(context, DateConversionError(argv[0]));
    sqlite3_result_int(context, 1);
}

// vtl_date_add(time, value, sign): time plus (sign 1) or minus (sign -1) a number of days or
// the days of another datetime since 1900-01-01, as the server computes datetime + value.
void DateAddFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const DateOrder order = SessionDateOrder(context);
    const auto time = ServerTimeOfValue(argv[0], order);
    auto offset = ServerTimeOfValue(argv[1], order);
    if (!offset && sqlite3_value_numeric_type(argv[1]) != SQLITE_TEXT)
        offset = ServerTimeOfDays(sqlite3_value_double(argv[1]));
    if (!time || !offset)
        return FailFunction(context, DateConversionError(time ? argv[1] : argv[0]));
    ResultText(context, FormatServerTime(*time + sqlite3_value_int(argv[2]) * *offset));
}

// ISDATE(x): 1 when the text of x is a time a datetime holds, 0 otherwise (NULL and an empty
// text included).
void IsDateFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_int(context, 0);
    const std::string text = ArgumentText(argv[0]);
    const auto time = text.find_first_not_of(' ') == std::string::npos
                          ? std::nullopt
                          : ParseServerTime(text, SessionDateOrder(context));
    sqlite3_result_int(context, time && KeptServerTime(*time, ServerTimeType::DateTime) ? 1 : 0);
}

constexpr SqlFunction kFunctions[] = {
    {"getdate", 0, false, GetDateFunction},
    {"isdate", 1, true, IsDateFunction},
    {"datediff", 3, true, DateDiffFunction},
    {"dateadd", 3, true, DateAddPartFunction},
    {"vtl_datetime", 1, true, DateTimeFunction},
    {"vtl_datetime_fits", 1, true, DateTimeFitsFunction},
    {"vtl_datetime_stored", 2, true, DateTimeStoredFunction},
    {"vtl_date_add", 3, true, DateAddFunction},
};

} // namespace

void AttachMSSqlDateFunctions(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
}

DateOrder SessionDateOrder(sqlite3_context* context) {
    return sqlite3_user_data(context) ? ConnectionOf(context).date_order() : DateOrder::MDY;
}

std::optional<ServerTime> ServerTimeOfValue(sqlite3_value* value, DateOrder order) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return ServerTimeOfDays(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        // The server reads an empty text (or blanks) as its first day, 1900-01-01. The text is
        // read where SQLite holds it.
        const unsigned char* bytes = sqlite3_value_text(value);
        const std::string_view text =
            bytes ? std::string_view(reinterpret_cast<const char*>(bytes),
                                     static_cast<size_t>(sqlite3_value_bytes(value)))
                  : std::string_view();
        if (text.find_first_not_of(' ') == std::string_view::npos)
            return ServerTime{0};
        return ParseServerTime(text, order);
    }
    default:
        return std::nullopt;
    }
}

std::optional<ServerTime> KeptServerTimeOfValue(sqlite3_value* value, ServerTimeType type,
                                                DateOrder order,
                                                std::optional<ServerError>& error) {
    const char* name = type == ServerTimeType::DateTime ? "datetime" : "smalldatetime";
    std::optional<ServerTime> time;
    if (sqlite3_value_type(value) == SQLITE_INTEGER || sqlite3_value_type(value) == SQLITE_FLOAT) {
        // Far beyond either range, so that the days convert to a time without overflow.
        constexpr double kFarDays = 1e7;
        const double days = sqlite3_value_double(value);
        if (days > -kFarDays && days < kFarDays)
            time = KeptServerTime(ServerTimeOfDays(days), type);
        if (!time)
            error = ServerError(ErrorKind::Overflow,
                                std::string("Arithmetic overflow error converting expression to "
                                            "data type ") +
                                    name + ".",
                                8115);
        return time;
    }
    time = ServerTimeOfValue(value, order);
    if (!time) {
        error = DateConversionError(value);
        return std::nullopt;
    }
    time = KeptServerTime(*time, type);
    if (!time)
        error = DateRangeError(type);
    return time;
}

ServerError DateRangeError(ServerTimeType type) {
    const std::string name = type == ServerTimeType::DateTime ? "datetime" : "smalldatetime";
    return ServerError(ErrorKind::Conversion,
                       "The conversion of a char data type to a " + name +
                           " data type resulted in an out-of-range " + name + " value.",
                       242);
}

ServerError DateConversionError(sqlite3_value* value) {
    // Digits and the separators of dates and times only: a time written in a form the server
    // reads, whose fields are out of range (month 13, February 30, hour 25). A date of digits
    // alone is such a form only of 4 (a year), 6 or 8 digits: '40000' is no date at all.
    const std::string text = ArgumentText(value);
    const size_t first = text.find_first_not_of(' ');
    const size_t date_end = std::min(text.find_first_of(" T", first), text.size());
    const std::string_view date = first == std::string::npos
                                      ? std::string_view()
                                      : std::string_view(text).substr(first, date_end - first);
    const bool digits_only = date.find_first_not_of("0123456789") == std::string_view::npos;
    const bool numeric = sqlite3_value_type(value) == SQLITE_TEXT &&
                         text.find_first_of("0123456789") != std::string::npos &&
                         text.find_first_not_of("0123456789-./: T") == std::string::npos &&
                         (!digits_only || date.size() == 4 || date.size() == 6 || date.size() == 8);
    if (numeric)
        return ServerError(ErrorKind::Conversion,
                           "The conversion of a char data type to a datetime data type resulted "
                           "in an out-of-range datetime value.",
                           242);
    return ServerError(ErrorKind::Conversion,
                       "Conversion failed when converting datetime from character string.", 241);
}

} // namespace platform::dbserver
