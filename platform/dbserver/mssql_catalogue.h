#pragma once
// The catalogue of the MS SQL personality, per connection: the functions @@SPID (as spid()),
// OBJECT_ID, OBJECTPROPERTY and HOST_NAME, the catalogue views sysobjects and syscomments (each
// view's creation text in colid pieces of up to 4000 characters: the text kept when it was made
// through the server, else SQLite's own) and the process list sysprocesses, whose columns have
// the server's types (MSSqlCatalogueColumns). Throws ServerError.

#include "platform/dbserver/column_types.h"

#include <span>

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlCatalogue(ServerConnection& connection);

// The server's declared type of every column of the catalogue views.
std::span<const CatalogueColumn> MSSqlCatalogueColumns();

} // namespace platform::dbserver
