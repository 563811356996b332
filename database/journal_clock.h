#pragma once
// The clock of the change-journal runs' time budget: milliseconds of a monotonic wall clock
// (any origin). Tests may replace it; the replacement is process-wide and read atomically, so
// runs on other threads see either the old or the new clock.

namespace database {

// Milliseconds since some fixed point; must never go back.
using JournalClock = long long (*)();

// The clock in use: the system's monotonic clock unless SetJournalClock replaced it.
JournalClock GetJournalClock();
// Uses clock from now on (null: the system's monotonic clock again); returns the one replaced.
JournalClock SetJournalClock(JournalClock clock);

} // namespace database
