// Configuration: construction, binding to the table, loading and deleting the tree, the limits.
// The reading of the rows is in config_tree_reader.cpp, the save in config_save.cpp, publishing
// in config_publish.cpp, purging in config_purge.cpp and the dump in config_dump.cpp.
#include "configuration/configuration.h"

#include "configuration/config_component.h"
#include "configuration/config_liveness.h"
#include "configuration/config_recordset.h"
#include "configuration/configuration_lock.h"

Configuration::Configuration() {
    InitializeCriticalSection(&m_lock);
}

Configuration::~Configuration() {
    // COM objects that still point into the tree wait for nothing more from it.
    configuration::ConfigLiveness::ConfigurationDestroyed(this);
    DeleteTree();
    DeleteCriticalSection(&m_lock);
}

bool Configuration::SetTableName(BSTR tableName) {
    if (m_tableName.m_str != nullptr)
        return false;
    m_tableName = tableName;
    return true;
}

void Configuration::SetCommandTimeout(LONG seconds) {
    m_commandTimeout = seconds;
    m_profileManager.SetCommandTimeout(seconds);
}

bool Configuration::Init(BSTR connectionString, BSTR tableName, int id, bool publishAllowed) {
    SetTableName(tableName);
    m_connectionString = connectionString;
    m_id = id;
    try {
        m_profileManager.Init(m_connectionString, m_tableName);
    } catch (long) {
        return false;
    }
    m_publishAllowed = publishAllowed;
    return true;
}

bool Configuration::Load(const std::string& profileName, bool ensureProfile,
                         CConfigProgress* progress) {
    configuration::ConfigurationLock lock(&m_lock);
    try {
        if (ensureProfile && !m_profileManager.ProfileExists(profileName) &&
            !m_profileManager.EnsureProfile(profileName))
            return false;
        m_profileLayers.Build(m_profileManager, profileName);
        m_changeSet.Reset(true);
        CConfigRecordset rows(m_connectionString, m_tableName);
        rows.BuildSelect(m_profileLayers, false);
        if (!CreateTree(rows, progress))
            return false;
    } catch (long) {
        return false;
    }
    m_changeSet.SetTracking(false);
    return true;
}

void Configuration::DeleteTree() {
    configuration::ConfigurationLock lock(&m_lock);
    delete m_root;
    m_root = nullptr;
    delete m_badRecords;
    m_badRecords = nullptr;
    // Unsaved changes name elements of the deleted tree: they go with it.
    m_changeSet.Clear();
}

CConfigComponent& Configuration::GetRootOrThrow() const {
    if (!m_root)
        throw false;
    return *m_root;
}

bool Configuration::IsValidName(const std::string& name) {
    return !name.empty() && name.size() <= static_cast<std::size_t>(GetMaxNameLength());
}

bool Configuration::IsValidValue(const std::string& value) {
    return value.size() <= static_cast<std::size_t>(GetMaxValueLength());
}
