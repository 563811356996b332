// The module's lock count, one process-wide atomic counter.

#include "platform/com/module_lock.h"

#include <atomic>

namespace platform::com {

namespace {
std::atomic<LONG> g_moduleLocks{0};
} // namespace

void LockModule() noexcept {
    g_moduleLocks.fetch_add(1, std::memory_order_relaxed);
}

void UnlockModule() noexcept {
    g_moduleLocks.fetch_sub(1, std::memory_order_acq_rel);
}

LONG ModuleLockCount() noexcept {
    return g_moduleLocks.load(std::memory_order_acquire);
}

} // namespace platform::com
