#pragma once
// platform::os::ManualResetEvent: an in-process event that stays signalled from Set until Reset,
// releasing every waiter meanwhile; created unsignalled. Any thread; an internal mutex guards the
// state. The event must outlive every wait on it.

#include "platform/com/win_types.h"
#include "platform/os/wait_result.h"

#include <condition_variable>
#include <mutex>

namespace platform::os {

class ManualResetEvent {
public:
    ManualResetEvent() = default;
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is signalled, at most milliseconds (INFINITE: without limit):
    // WAIT_OBJECT_0 when it is (at once when it already was), WAIT_TIMEOUT when the time ran out.
    DWORD Wait(DWORD milliseconds);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false; // guarded by m_mutex
};

} // namespace platform::os
