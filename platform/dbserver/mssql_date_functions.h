#pragma once
// The date functions of the MS SQL personality, per connection: GETDATE() (local time, the same
// clock as every "now" of the server), DATEDIFF and DATEADD with their dateparts (the translator
// writes the datepart as a text), ISDATE, and the translator's forms of CAST(x AS datetime)
// (vtl_datetime) and of datetime plus or minus days or another datetime (vtl_date_add(time, value,
// sign)). Values are the texts of server_datetime.h. The rule of datetime and smalldatetime columns
// (vtl_datetime_stored, which their triggers call) is registered on every connection of the
// process, since a table's definition calls it whoever writes the table. A text is read as a
// time in the order of dates of the call's connection (SET DATEFORMAT, vtl_set_dateformat).
// Throws ServerError.

#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"

#include <optional>

struct sqlite3_context;
struct sqlite3_value;

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlDateFunctions(ServerConnection& connection);

// The order of dates the session of the call reads (SET DATEFORMAT): the connection's the
// function was registered with, mdy for a call on a connection of no personality.
DateOrder SessionDateOrder(sqlite3_context* context);

// The time a value stands for: a text in a form of ParseServerTime read in the order (an empty
// text or blanks as 1900-01-01), or a number of days since 1900-01-01; none for anything else
// (NULL included).
std::optional<ServerTime> ServerTimeOfValue(sqlite3_value* value, DateOrder order);
// The value converted to the time type as the server converts it (a text read in the order, a
// number counting days from 1900-01-01), kept as the type keeps it (KeptServerTime); none when
// the server refuses it, with its error: 241 or 242 for a text, 242 for a time beyond the type's
// range, 8115 for a number.
std::optional<ServerTime> KeptServerTimeOfValue(sqlite3_value* value, ServerTimeType type,
                                                DateOrder order, std::optional<ServerError>& error);
// The server's error for a text whose time is beyond the type's range (242).
ServerError DateRangeError(ServerTimeType type);
// The server's error for a value that is no time: 242 (out of range) for a text of a time's
// digits and separators whose fields are impossible, else 241.
ServerError DateConversionError(sqlite3_value* value);

} // namespace platform::dbserver
