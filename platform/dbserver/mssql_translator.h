#pragma once
// Translates a Transact-SQL statement text into the SQLite statements that do what the MS SQL
// server would do (the rules are listed in the source). A construct it cannot translate is
// refused with ServerError (not supported) naming it, never passed on to be misread; an
// unbalanced text is a syntax error. With the connected database's column types, the text side
// of a comparison of a text with a number is converted as the server converts it
// (comparison_types.h); marker_kinds gives the kinds of the values bound to the ? markers.
// Pure function but for the reading of the column types; any thread.

#include "platform/dbserver/column_types.h"
#include "platform/dbserver/personality.h"

#include <string_view>

namespace platform::dbserver {

// row_count is the count of rows that SET ROWCOUNT set on the connection (0: all): a query, an
// UPDATE and a DELETE take no more rows.
Translation TranslateMSSqlStatement(std::string_view statement, const ColumnTypes* types = nullptr,
                                    std::string_view marker_kinds = {}, long long row_count = 0);

} // namespace platform::dbserver
