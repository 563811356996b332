#pragma once
// The id of the running process, read from the system once and again only in a child made by
// fork (whose handler renews it), so that asking for it costs no system call. Any thread.

#include <sys/types.h>

namespace platform::dbserver {

pid_t CurrentProcessId();

} // namespace platform::dbserver
