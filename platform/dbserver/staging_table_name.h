#pragma once
// The names of the import's staging tables: "QEL_EXP_", "QEL_XEXP_" or "QEL_HEXP_" (any case)
// followed by at least one letter, digit or "_", at most 128 characters. The import and the
// server's import procedures take no other name, so a package cannot aim them at a table of the
// system. No state; any thread.

#include <string>
#include <string_view>

namespace platform::dbserver {

bool IsStagingTableName(std::string_view name);
// The elements staging table of a link or history staging table ("QEL_XEXP_1" and "QEL_HEXP_1"
// give "QEL_EXP_1"); the name itself for an elements staging table; empty for any other name.
std::string ElementsStagingTableOf(std::string_view name);

} // namespace platform::dbserver
