#pragma once
// Server connections kept open for reuse, as a provider pools its sessions: a connection whose
// last user let it go waits idle (its server session unlisted but keeping its id, no
// transaction, its connection-local tables emptied, its SET options those of a new connection) for
// the next open of the same personality, database file, database and login; reuse takes the session
// again under its id, and checks the password against the stored login unless it is the one the
// connection verified last (server_connection.h). Idle connections older than a minute are closed
// at the next open or give-back. Any thread: one mutex guards the idle connections.

#include "platform/dbserver/server_connection.h"

#include <memory>

namespace platform::dbserver {

// Opens a connection as ServerConnection does (the same errors), taking an idle one when it fits;
// the last owner's release gives it back to the pool.
std::shared_ptr<ServerConnection> OpenServerConnection(const ConnectRequest& request);

} // namespace platform::dbserver
