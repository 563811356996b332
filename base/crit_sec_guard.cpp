#include "base/crit_sec_guard.h"

CritSecGuard::CritSecGuard(CRITICAL_SECTION* section) : m_section(section) {
    if (m_section)
        EnterCriticalSection(m_section);
}

CritSecGuard::~CritSecGuard() {
    if (m_section)
        LeaveCriticalSection(m_section);
}
