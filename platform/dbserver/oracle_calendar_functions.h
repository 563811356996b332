#pragma once
// Oracle's calendar functions per connection: LAST_DAY, MONTHS_BETWEEN, NEXT_DAY (day names in
// English, whole or their first three letters), vtl_ora_extract('unit', date) behind
// EXTRACT(YEAR|MONTH|DAY FROM date), and the rounding of a date that ROUND(date [, format])
// does (RoundOracleDate, which the rounding of numbers hands a date to). Dates are
// oracle_datetime.h texts; failures carry ORA- numbers.

struct sqlite3_context;
struct sqlite3_value;

namespace platform::dbserver {

class ServerConnection;

void AttachOracleCalendarFunctions(ServerConnection& connection);

// Whether the value is a date (a text with a date in it); a text of digits alone is a number.
bool IsOracleDate(sqlite3_value* value);
// ROUND(date [, format]) for a first argument that IsOracleDate: to the nearest day (DD, the
// default), month (MM, MON, MONTH: from the 16th on up), year (YYYY, YYY, YY, Y, YEAR: from July
// on up), hour (HH, HH12, HH24) or minute (MI); another format fails with ORA-01898.
void RoundOracleDate(sqlite3_context* context, int argc, sqlite3_value** argv);

} // namespace platform::dbserver
