#pragma once
// The clock of the login tokens: seconds since 1970-01-01 00:00 UTC, 64 bits wide so that token
// times stay right after 2038. Tests put a clock of their own in its place. Any thread.

#include <cstdint>

namespace session {

using TokenClock = std::int64_t (*)();

// The current token time: the clock set with SetTokenClock, else the system's.
std::int64_t TokenTime();
// Replaces the clock (null: the system's again).
void SetTokenClock(TokenClock clock);

} // namespace session
