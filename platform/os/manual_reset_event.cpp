#include "platform/os/manual_reset_event.h"

#include <chrono>

namespace platform::os {

void ManualResetEvent::Set() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

void ManualResetEvent::Reset() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool ManualResetEvent::IsSet() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

DWORD ManualResetEvent::Wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (milliseconds == INFINITE) {
        m_changed.wait(lock, [this] { return m_set; });
        return WAIT_OBJECT_0;
    }
    const bool set =
        m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; });
    return set ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

} // namespace platform::os
