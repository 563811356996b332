#pragma once
// The module's lock count: the number of objects the module has handed out that are still alive,
// plus the LockServer locks its clients hold. While it is above 0 the module must stay loaded;
// any thread may lock and unlock.

#include "platform/com/win_types.h"

namespace platform::com {

void LockModule() noexcept;
void UnlockModule() noexcept;
// The current count.
LONG ModuleLockCount() noexcept;

} // namespace platform::com
