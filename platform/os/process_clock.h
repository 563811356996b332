#pragma once
// The process clock: milliseconds since the process started, in 64 bits, so it never wraps. The
// source may be replaced (tests drive a clock of their own); any thread may read it.

#include <cstdint>

namespace platform::os {

// A source of clock values in milliseconds.
using ProcessClockSource = std::int64_t (*)();

// Milliseconds since the process started (a monotonic clock), or the replaced source's value.
std::int64_t ProcessMilliseconds();
// Makes ProcessMilliseconds answer from the source; null gives back the monotonic clock.
void SetProcessClockSource(ProcessClockSource source);

} // namespace platform::os
