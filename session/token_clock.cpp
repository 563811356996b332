/*
 * Answers the token time through one atomic function pointer, loaded once per call so that test
 * and call see the same clock.
 */
#include "session/token_clock.h"

#include <atomic>
#include <ctime>

namespace session {

namespace {

std::atomic<TokenClock> g_clock{nullptr};

} // namespace

std::int64_t TokenTime() {
    const TokenClock clock = g_clock.load();
    return clock != nullptr ? clock() : static_cast<std::int64_t>(std::time(nullptr));
}

void SetTokenClock(TokenClock clock) {
    g_clock.store(clock);
}

} // namespace session
