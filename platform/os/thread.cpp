#include "platform/os/thread.h"

#include <unistd.h>

DWORD GetCurrentThreadId() {
    // The kernel's id does not change for a thread's life: ask it once per thread.
    thread_local const DWORD id = static_cast<DWORD>(gettid());
    return id;
}
