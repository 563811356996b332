#pragma once
// The MS SQL Server personality (providers SQLOLEDB and SQLNCLI): Transact-SQL translated to
// SQLite, the server's native error numbers and messages, its name rules (brackets, the owner
// "dbo"), and per connection the functions @@SPID, OBJECT_ID and OBJECTPROPERTY and the
// catalogue view sysobjects. A process-wide constant; any thread.

#include "platform/dbserver/personality.h"

namespace platform::dbserver {

const Personality& MSSqlPersonality();

} // namespace platform::dbserver
