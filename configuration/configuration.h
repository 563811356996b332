#pragma once
// Configuration: a session's configuration, the owner of every element of its tree. It holds the
// profile manager, the profile layers, the change set and the lock under which every operation
// on them and on the tree runs: a re-entrant critical section that callers may hold around a
// sequence of operations (GetCriticalSection).

#include "configuration/config_change_set.h"
#include "configuration/profile_layers.h"
#include "configuration/profile_manager.h"
#include "platform/os/critical_section.h"

class Configuration {
public:
    // Empty members; the change set starts suspended.
    Configuration();
    ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    CProfileLayers& GetProfileLayers() { return m_profileLayers; }
    // Where the elements report the changes of their data.
    CConfigChangeSet& GetChangeSet() { return m_changeSet; }
    LPCRITICAL_SECTION GetCriticalSection() { return &m_lock; }

private:
    CProfileManager m_profileManager;
    CProfileLayers m_profileLayers;
    CConfigChangeSet m_changeSet;
    CRITICAL_SECTION m_lock;
};
