#pragma once
// upper(x), lower(x) and the collation NOCASE after the letters of code page 1252, as both
// servers compare and convert texts, registered per connection (a call runs on the connection's
// thread). Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachCaseFunctions(ServerConnection& connection);

} // namespace platform::dbserver
