#pragma once
// Translates a Transact-SQL statement text into the SQLite statement that does what the MS SQL
// server would do, token by token: N'..' literals, [bracketed] names, the "dbo." owner and
// @@SPID. A construct that it cannot translate (TOP, EXEC, OPTION, ISNULL(, other @@ variables,
// names of other databases, '+' on texts) is refused with ServerError (not supported) naming it,
// never passed on to be misread. Pure function; any thread.

#include <string>
#include <string_view>

namespace platform::dbserver {

std::string TranslateMSSqlStatement(std::string_view statement);

} // namespace platform::dbserver
