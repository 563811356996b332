#pragma once
// upper(x), lower(x) and the collation NOCASE after the letters of code page 1252, as both
// servers compare and convert texts, registered per connection (a call runs on the connection's
// thread). Throws ServerError. Whoever writes the server's tables through a handle of its own
// (the database set-up) attaches them too, so that the keys of the indexes on upper-cased and
// case-blind columns are the ones the server computes.

struct sqlite3;

namespace platform::dbserver {

class ServerConnection;

void AttachCaseFunctions(ServerConnection& connection);
void AttachCaseFunctions(sqlite3* db);

} // namespace platform::dbserver
