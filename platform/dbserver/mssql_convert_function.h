#pragma once
// CONVERT(type, value [, style]) of the MS SQL personality, per connection, in the translator's
// form vtl_convert('type', value [, style]): to the character types (a text cut to their
// length, a number too long for it "*" for an int and error 8115 for another number, char
// and nchar padded with blanks; a datetime in the date styles of server_datetime.h), to datetime
// and smalldatetime, and to the integer and decimal types; a binary value to a character type as
// its bytes, to an integer type as its rightmost bytes; vtl_datetime_days(time, rounded), a
// datetime converted to a number: its days since 1900-01-01 (rounded 1: to the nearest whole
// day). Throws ServerError.

#include <string_view>

struct sqlite3_context;
struct sqlite3_value;

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlConvertFunction(ServerConnection& connection);

// Sets the call's result to the value converted to the number type named (an integer or decimal
// type, float, bit, money or smallmoney, case ignored) as CONVERT converts it without a style,
// or fails the call with the server's error; false, the result left unset, for a type that is
// no number type.
bool ResultAsMSSqlNumber(sqlite3_context* context, std::string_view type, sqlite3_value* value);

} // namespace platform::dbserver
