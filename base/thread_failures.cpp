// The per-thread count of reported database failures.
#include "base/thread_failures.h"

#include <utility>

namespace base {

namespace {

thread_local FailureCounter t_counter;

} // namespace

FailureCounter ThreadFailureCounter() {
    if (t_counter == nullptr)
        t_counter = std::make_shared<std::atomic<std::uint64_t>>(0);
    return t_counter;
}

void AdoptFailureCounter(FailureCounter counter) {
    t_counter = std::move(counter);
}

void CountThreadFailure() {
    ThreadFailureCounter()->fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t ThreadFailureCount() {
    return ThreadFailureCounter()->load(std::memory_order_relaxed);
}

} // namespace base
