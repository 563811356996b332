#pragma once
// The clock of the job server: how long one of its seconds lasts. The watchdog counts its ticks
// in these seconds; tests shorten them to a few milliseconds so that minutes of escalation pass
// quickly. Any thread; the length is one atomic value.

#include <chrono>

namespace platform::os {

// The length of one job-clock second (1000 ms unless changed).
std::chrono::milliseconds JobSecondLength();
// Sets the length of one job-clock second; a length below 1 ms gives back 1000 ms.
void SetJobSecondLength(std::chrono::milliseconds length);

} // namespace platform::os
