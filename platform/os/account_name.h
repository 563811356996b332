#pragma once
// The account that the process acts as: the user name of its effective user id. Any thread; no
// lock (the account database is read with the reentrant calls).

#include <string>

namespace platform::os {

// Sets name to the account name of the effective user id: true; false (name unchanged) when the
// id has no account entry or the entry cannot be read.
bool EffectiveAccountName(std::string& name);

} // namespace platform::os
