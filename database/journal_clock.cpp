/*
 * Holds the time source as one atomic function pointer; a run that has fetched it keeps that clock
 * even when it is replaced meanwhile.
 */
#include "database/journal_clock.h"

#include <atomic>
#include <chrono>

namespace database {

namespace {

long long SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<JournalClock> g_clock{&SteadyMilliseconds};

} // namespace

JournalClock GetJournalClock() {
    return g_clock.load();
}

JournalClock SetJournalClock(JournalClock clock) {
    // Null is never stored, so the pointer from GetJournalClock can be called unchecked.
    return g_clock.exchange(clock ? clock : &SteadyMilliseconds);
}

} // namespace database
