#pragma once
// CritSecGuard: holds a critical section for its scope, entered in the constructor and left in
// the destructor. Recursive like the section itself; a null section is neither entered nor left.

#include "platform/os/critical_section.h"

class CritSecGuard {
public:
    explicit CritSecGuard(CRITICAL_SECTION* section);
    ~CritSecGuard();
    CritSecGuard(const CritSecGuard&) = delete;
    CritSecGuard& operator=(const CritSecGuard&) = delete;

private:
    CRITICAL_SECTION* m_section;
};
