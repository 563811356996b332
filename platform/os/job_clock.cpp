// The length of one job-clock second.
#include "platform/os/job_clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace platform::os {

namespace {

constexpr std::chrono::milliseconds::rep kRealSecond = 1000;
std::atomic<std::chrono::milliseconds::rep> g_secondLength{kRealSecond};

} // namespace

std::chrono::milliseconds JobSecondLength() {
    return std::chrono::milliseconds(g_secondLength.load());
}

void SetJobSecondLength(std::chrono::milliseconds length) {
    g_secondLength.store(length.count() >= 1 ? length.count() : kRealSecond);
}

std::int64_t JobClockNow() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    static const std::int64_t startSeconds = static_cast<std::int64_t>(std::time(nullptr));
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return startSeconds + passed / g_secondLength.load();
}

void JobClockSleep(std::int64_t milliseconds) {
    if (milliseconds > 0)
        std::this_thread::sleep_for(
            std::chrono::milliseconds(milliseconds * g_secondLength.load() / kRealSecond));
}

} // namespace platform::os
