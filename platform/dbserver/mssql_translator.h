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

// The server version reported without a setting: SQL Server 2005.
inline constexpr std::string_view kMSSqlDefaultVersion = "09.00.0000";

// row_count is the count of rows that SET ROWCOUNT set on the connection (0: all): a query, an
// UPDATE and a DELETE take no more rows. server_version is the version the connection reports:
// a form of a later version is refused as that server refuses it.
Translation TranslateMSSqlStatement(std::string_view statement, const ColumnTypes* types = nullptr,
                                    std::string_view marker_kinds = {}, long long row_count = 0,
                                    std::string_view server_version = kMSSqlDefaultVersion);

} // namespace platform::dbserver
