#include "platform/os/process_clock.h"

#include <atomic>
#include <chrono>

namespace platform::os {
namespace {

using Clock = std::chrono::steady_clock;

// Taken when the module is loaded, which is the process start for every caller.
const Clock::time_point g_processStart = Clock::now();

std::atomic<ProcessClockSource> g_source{nullptr};

} // namespace

std::int64_t ProcessMilliseconds() {
    if (const ProcessClockSource source = g_source.load())
        return source();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_processStart)
        .count();
}

void SetProcessClockSource(ProcessClockSource source) {
    g_source.store(source);
}

} // namespace platform::os
