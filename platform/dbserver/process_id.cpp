#include "platform/dbserver/process_id.h"

#include <atomic>
#include <pthread.h>
#include <unistd.h>

namespace platform::dbserver {

namespace {

std::atomic<pid_t> g_process{0};

void RenewInChild() {
    g_process.store(getpid(), std::memory_order_relaxed);
}

} // namespace

pid_t CurrentProcessId() {
    static const bool registered = [] {
        g_process.store(getpid(), std::memory_order_relaxed);
        return pthread_atfork(nullptr, nullptr, RenewInChild) == 0;
    }();
    // Without the fork handler the system is asked each time.
    return registered ? g_process.load(std::memory_order_relaxed) : getpid();
}

} // namespace platform::dbserver
