#pragma once
// The server's process list sysprocesses (reached as master.dbo.sysprocesses), per connection:
// a read-only virtual table over the live sessions of the connection's database file with the
// columns spid, login_time, hostname, program_name, hostprocess and loginame. Each scan reads
// the sessions anew. Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachSysprocesses(ServerConnection& connection);

} // namespace platform::dbserver
