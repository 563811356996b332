#pragma once
// The numeric session settings the login reads: whole numbers with the login's defaults, and
// the bounds of the data-sync interval. No state; any thread.

#include "script/qelenv.h"

#include <optional>
#include <string>

namespace session {

// The whole decimal number the text holds (blanks around it allowed, a sign before it); none for
// any other text and for a number beyond the range of long.
std::optional<long> WholeNumber(const std::string& text);

// The variable's value as a whole number within int; fallback when it is unset or holds anything
// else.
int NumberSetting(const QELENV& environment, const char* name, int fallback);

// The milliseconds between data-sync runs as the session uses them: 0 in the web-server role;
// else a non-zero interval outside 500 to 3600000 becomes 10000 (0 stays 0: no data sync).
int BoundedDBSyncInterval(int interval, bool webServer);

} // namespace session
