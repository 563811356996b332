#pragma once
// Test support for an ini beside another folder than the set-up's: the set-up's vantrel.ini names
// its database relative to its own folder ("./"), so a copy of the ini elsewhere names that
// folder's database. This gives the ini's text with the database named in full instead: in the
// set-up's folder, or in the server folder given.

#include "tools/database_setup.h"

#include <string>

namespace testsupport {

std::string IniTextNamingDatabase(const tools::DatabaseSetupResult& made,
                                  const std::string& server = "");

} // namespace testsupport
