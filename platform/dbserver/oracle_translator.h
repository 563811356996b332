#pragma once
// Translates an Oracle statement text into the SQLite statements that do what the Oracle server
// would do (the rules are listed in the source). owner is the connected user, whose schema holds
// every object; a name of another owner is an unknown object. A construct it cannot translate is
// refused with ServerError (not supported) naming it; an unbalanced text is a syntax error. With
// the connected database's column types, the text side of a comparison of a text with a number
// is read as a number as Oracle reads it (comparison_types.h); marker_kinds gives the kinds of
// the values bound to the ? markers. Pure function but for the reading of the column types; any
// thread.

#include "platform/dbserver/column_types.h"
#include "platform/dbserver/personality.h"

#include <string>
#include <string_view>

namespace platform::dbserver {

Translation TranslateOracleStatement(std::string_view statement, const std::string& owner,
                                     const ColumnTypes* types = nullptr,
                                     std::string_view marker_kinds = {});

} // namespace platform::dbserver
