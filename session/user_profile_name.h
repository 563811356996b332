#pragma once
// The configuration profile of a session's user: "USER:" followed by the session's user id
// (USERID) upper-cased by the Windows ANSI rules. No state; any thread.

#include "script/qelenv.h"

#include <string>

namespace session {

// The expansion of "USER:$(USERID:B)" with the environment; empty when it names no user (the
// expansion is empty or USERID is unset or empty), so that no profile of the whole user family
// is ever read or made for a session.
std::string UserProfileName(const QELENV& environment);

} // namespace session
