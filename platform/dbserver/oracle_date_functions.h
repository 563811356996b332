#pragma once
// The Oracle date functions per connection: SYSDATE (vtl_sysdate, whole seconds; also getdate
// for the shared tables' defaults), TO_DATE, TRUNC of dates and numbers, and the translator's
// vtl_ora_add/vtl_ora_subtract (date - date in days, date +- days) and vtl_ora_date_fits(value)
// (the check of a DATE column). Dates are oracle_datetime.h texts; failures carry ORA- numbers.

#include "platform/dbserver/server_datetime.h"

#include <optional>

struct sqlite3_value;

namespace platform::dbserver {

class ServerConnection;

void AttachOracleDateFunctions(ServerConnection& connection);

// A function argument read as a date: a text with a date in it ("2008-05-17", "2008-05-17
// 10:30:00"). A text of digits alone is a number, as are numbers: no date.
std::optional<ServerTime> OracleDateArgument(sqlite3_value* value);

} // namespace platform::dbserver
