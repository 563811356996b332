#pragma once
// The MS SQL Server personality (providers SQLOLEDB and SQLNCLI): Transact-SQL translated to
// SQLite, the server's native error numbers and messages, its name rules (brackets, the owner
// "dbo"), and per connection its functions, its default collation and its catalogue. The
// version it reports ("DBMS Version") is the setting VANTREL_MSSQL_VERSION (environment), by
// default "09.00.0000". A process-wide constant; any thread.

#include "platform/dbserver/personality.h"

namespace platform::dbserver {

const Personality& MSSqlPersonality();

} // namespace platform::dbserver
