#pragma once
// The number functions of the Oracle personality, per connection: MOD(m, n) (the sign of m; m
// itself for n = 0) and BITAND(a, b) of integers. Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachOracleNumberFunctions(ServerConnection& connection);

} // namespace platform::dbserver
