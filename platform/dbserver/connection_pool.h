#pragma once
// Server connections kept open for reuse, as a provider pools its sessions: a connection whose
// last user let it go waits idle (no server session, no transaction, its connection-local tables
// emptied) for the next open of the same personality, database file, database and login; reuse
// checks the password again against the stored login and starts a new server session. Idle
// connections older than a minute are closed at the next open or give-back. Any thread: one
// mutex guards the idle connections.

#include "platform/dbserver/server_connection.h"

#include <memory>

namespace platform::dbserver {

// Opens a connection as ServerConnection does (the same errors), taking an idle one when it fits;
// the last owner's release gives it back to the pool.
std::shared_ptr<ServerConnection> OpenServerConnection(const ConnectRequest& request);

} // namespace platform::dbserver
