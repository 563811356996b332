#pragma once
// Translates a Transact-SQL statement text into the SQLite statements that do what the MS SQL
// server would do (the rules are listed in the source). A construct it cannot translate is
// refused with ServerError (not supported) naming it, never passed on to be misread; an
// unbalanced text is a syntax error. With the connected database's column types, a character
// column compared with numbers is converted as the server converts it (comparison_types.h).
// Pure function but for the reading of the column types; any thread.

#include "platform/dbserver/column_types.h"
#include "platform/dbserver/personality.h"

#include <string_view>

namespace platform::dbserver {

Translation TranslateMSSqlStatement(std::string_view statement, const ColumnTypes* types = nullptr);

} // namespace platform::dbserver
