#pragma once
// Translates a Transact-SQL statement text into the SQLite statements that do what the MS SQL
// server would do (the rules are listed in the source). A construct it cannot translate is
// refused with ServerError (not supported) naming it, never passed on to be misread; an
// unbalanced text is a syntax error. Pure function; any thread.

#include "platform/dbserver/personality.h"

#include <string_view>

namespace platform::dbserver {

Translation TranslateMSSqlStatement(std::string_view statement);

} // namespace platform::dbserver
