#pragma once
// A connection to a database the set-up made, opened as the system opens it, with the set-up's
// server login. For the set-up tool's check and the demonstration; the caller's thread.

#include "platform/ado/connection.h"
#include "tools/database_setup.h"

namespace tools {

// Throws what the connection's Open throws when the database cannot be opened.
_ConnectionPtr OpenServerConnection(const DatabaseSetupResult& made);

} // namespace tools
