#pragma once
// The functions that the MS SQL translation writes for TOP: vtl_top_rows(n), the number of rows
// of TOP n, and vtl_top_percent(p), the percentage of TOP p PERCENT; each fails the statement as
// the server does: 1014 for a value below 0, a NULL or a percentage above 100, 1060 for a number
// of rows with a fraction.
// Registered per connection; a call runs on the connection's thread.

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlTopFunctions(ServerConnection& connection);

} // namespace platform::dbserver
