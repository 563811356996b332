#pragma once
// The date functions of the MS SQL personality, per connection: GETDATE() (local time, the same
// clock as every "now" of the server), DATEDIFF and DATEADD with their dateparts (the translator
// writes the datepart as a text), ISDATE, and the translator's forms of CAST(x AS datetime)
// (vtl_datetime) and of datetime plus or minus days or another datetime (vtl_date_add(time, value,
// sign)). Values are the texts of server_datetime.h. The rule of datetime and smalldatetime columns
// (vtl_datetime_stored, which their triggers call) is registered on every connection of the
// process, since a table's definition calls it whoever writes the table. Throws ServerError.

#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"

#include <optional>

struct sqlite3_value;

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlDateFunctions(ServerConnection& connection);

// The time a value stands for: a text in a form of ParseServerTime (an empty text or blanks as
// 1900-01-01), or a number of days since 1900-01-01; none for anything else (NULL included).
std::optional<ServerTime> ServerTimeOfValue(sqlite3_value* value);
// The value converted to the time type as the server converts it (a number counts days from
// 1900-01-01), kept as the type keeps it (KeptServerTime); none when the server refuses it, with
// its error: 241 or 242 for a text, 242 for a time beyond the type's range, 8115 for a number.
std::optional<ServerTime> KeptServerTimeOfValue(sqlite3_value* value, ServerTimeType type,
                                                std::optional<ServerError>& error);
// The server's error for a text whose time is beyond the type's range (242).
ServerError DateRangeError(ServerTimeType type);
// The server's error for a value that is no time: 242 (out of range) for a text of a time's
// digits and separators whose fields are impossible, else 241.
ServerError DateConversionError(sqlite3_value* value);

} // namespace platform::dbserver
