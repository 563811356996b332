#pragma once
// The Oracle data dictionary per connection, as temporary views over the database's catalogue:
// DUAL, USER_OBJECTS, ALL_OBJECTS, ALL_TAB_COLUMNS, ALL_VIEWS (TEXT: the query as created),
// ALL_CONSTRAINTS and ALL_CONS_COLUMNS ("PK_<table>", foreign keys) and v$session. Names as Oracle
// tells them (oracle_names.h: in capitals, a quoted name as it was written), every object owned
// by the connected user. Their columns have the server's types (OracleCatalogueColumns). Throws
// ServerError.

#include "platform/dbserver/column_types.h"

#include <span>

namespace platform::dbserver {

class ServerConnection;

void AttachOracleCatalogue(ServerConnection& connection);

// The server's declared type of every column of the data dictionary's views.
std::span<const CatalogueColumn> OracleCatalogueColumns();

} // namespace platform::dbserver
