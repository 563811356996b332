#pragma once
// The clock of the job server: how long one of its seconds lasts. The watchdog counts its ticks
// in these seconds; tests shorten them to a few milliseconds so that minutes of escalation pass
// quickly. Any thread; the length is one atomic value.

#include <chrono>
#include <cstdint>

namespace platform::os {

// The length of one job-clock second (1000 ms unless changed).
std::chrono::milliseconds JobSecondLength();
// Sets the length of one job-clock second; a length below 1 ms gives back 1000 ms.
void SetJobSecondLength(std::chrono::milliseconds length);
// The job clock's time in seconds since 1970: the wall clock's second when the process first
// asked, plus the job-clock seconds passed since on the monotonic clock (at the length of each
// call), so time-outs and run-until times pass as fast as the watchdog's ticks.
std::int64_t JobClockNow();
// Sleeps the calling thread for that many job-clock milliseconds (scaled by the second's length).
void JobClockSleep(std::int64_t milliseconds);

} // namespace platform::os
