// The length of one job-clock second.
#include "platform/os/job_clock.h"

#include <atomic>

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

} // namespace platform::os
