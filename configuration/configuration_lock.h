#pragma once
// ConfigurationLock: holds a configuration's critical section for the life of the object, so
// every way out of a locked operation (returns and thrown errors) leaves it.

#include "platform/os/critical_section.h"

namespace configuration {

class ConfigurationLock {
public:
    explicit ConfigurationLock(LPCRITICAL_SECTION section) : m_section(section) {
        EnterCriticalSection(m_section);
    }
    ~ConfigurationLock() { LeaveCriticalSection(m_section); }
    ConfigurationLock(const ConfigurationLock&) = delete;
    ConfigurationLock& operator=(const ConfigurationLock&) = delete;

private:
    LPCRITICAL_SECTION m_section;
};

} // namespace configuration
