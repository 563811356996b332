#pragma once
// The Oracle personality (providers OraOLEDB.Oracle and MSDAORA): Oracle SQL translated to
// SQLite, the ORA- error numbers and messages, its name rules (a service name for the database,
// objects owned by the connect string's user, names in upper case) and per connection its
// functions and data dictionary. The version it reports ("DBMS Version") is the setting
// VANTREL_ORACLE_VERSION (environment), by default "10.2.0.1.0". A process-wide constant; any
// thread.

#include "platform/dbserver/personality.h"

namespace platform::dbserver {

const Personality& OraclePersonality();

} // namespace platform::dbserver
