#pragma once
// The count of the database failures reported on the calling thread and on the worker threads it
// began for its own work (a selection's reader), which count into the same counter. A caller
// compares it before and after a step to learn whether the database failed for that step; what
// other threads report meanwhile is not counted. Any thread; the counter is shared through a
// reference-counted pointer, so a worker may outlive the thread that began it.

#include <atomic>
#include <cstdint>
#include <memory>

namespace base {

using FailureCounter = std::shared_ptr<std::atomic<std::uint64_t>>;

// The calling thread's counter, made on its first use.
FailureCounter ThreadFailureCounter();
// Makes the calling thread count into that counter from now on: a worker takes the counter of
// the thread that began it. A null counter gives the thread one of its own.
void AdoptFailureCounter(FailureCounter counter);
// Counts one failure reported on the calling thread.
void CountThreadFailure();
// The failures counted so far by the calling thread's counter.
std::uint64_t ThreadFailureCount();

} // namespace base
