#pragma once
// Configuration: a session's configuration, the owner of every element of its tree. It holds the
// connection string and table it reads from and saves to, the profile manager, the profile
// layers, the change set, the tree's root and the pseudo root of the rows that could not be
// placed, and the lock under which every operation on them runs: a re-entrant critical section
// that callers may hold around a sequence of operations (GetCriticalSection). The connection
// string is never logged.

#include "configuration/config_change_set.h"
#include "configuration/profile_layers.h"
#include "configuration/profile_manager.h"
#include "platform/com/com_bstr.h"
#include "platform/os/critical_section.h"

#include <string>

class CConfigComponent;
class CConfigElementBase;
class CConfigProgress;
class CConfigRecordset;

class Configuration {
public:
    // Empty texts, id -1, no tree, publishing not allowed; the change set starts suspended.
    Configuration();
    // Deletes both trees under the lock.
    ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    // Binds the configuration to the table (taken only when none is set yet) through the
    // connection string (replacing the old one) and reads the profiles. False when the profile
    // manager cannot read them.
    bool Init(BSTR connectionString, BSTR tableName, int id, bool publishAllowed);
    // How long the configuration's writes (a profile's creation, a save, a purge) wait for a lock
    // another program holds, in seconds; 30 until set.
    void SetCommandTimeout(LONG seconds);
    // Builds the layers of the profile (creating the profile first when asked and missing),
    // reads the tree anew and switches change tracking on. False, with tracking still off, when
    // the profile is unknown, the rows give no tree or the database fails.
    bool Load(const std::string& profileName, bool ensureProfile,
              CConfigProgress* progress = nullptr);
    // Reads the opened recordset's rows into a new tree (the old one is deleted first). False
    // when the rows give no single root or the database fails.
    bool CreateTree(CConfigRecordset& recordset, CConfigProgress* progress = nullptr);
    // Writes the recorded changes in one transaction; true without a connection when there are
    // none. A database failure is thrown (as the data layer throws it) after the transaction has
    // been rolled back and every pending element has been given back its key and change state.
    bool Save(CConfigProgress* progress = nullptr);
    // Moves the component's subtree from layer from to layer to and saves. False when
    // publishing to that profile is not allowed or the move fails.
    bool Publish(CConfigComponent* component, int fromLayer, int toLayer,
                 CConfigProgress* progress = nullptr);
    // Deletes the component's subtree from the table for every profile below the layer's profile
    // (only those the session has layers for, when asked) and from the matching layers in
    // memory. False for an invalid layer, for the root and when the table refuses.
    bool PurgeProfile(CConfigComponent* component, bool loadedLayersOnly, int layer);
    // Writes the rows of the session's layers and of the meta profiles to the file, one
    // tab-separated line each. False when the file cannot be written or the database fails.
    bool DumpTable(const std::string& fileName);
    // Deletes the tree and the pseudo tree of unplaced rows, with the unsaved changes of them.
    void DeleteTree();

    // The root component, null before the first read.
    CConfigComponent* GetRoot() const { return m_root; }
    // The root component; throws as CConfigComponent::GetChildComponentOrThrow does when the
    // tree has none.
    CConfigComponent& GetRootOrThrow() const;
    // The pseudo root below which the last read put the rows it could not place.
    CConfigComponent* GetBadRecords() const { return m_badRecords; }

    CProfileLayers& GetProfileLayers() { return m_profileLayers; }
    CProfileManager& GetProfileManager() { return m_profileManager; }
    // Where the elements report the changes of their data.
    CConfigChangeSet& GetChangeSet() { return m_changeSet; }
    LPCRITICAL_SECTION GetCriticalSection() { return &m_lock; }
    bool IsPublishAllowed() const { return m_publishAllowed; }
    void SetPublishAllowed(bool allowed) { m_publishAllowed = allowed; }
    // False (and the name unchanged) when a table name is set already.
    bool SetTableName(BSTR tableName);

    static constexpr int GetMaxNameLength() { return 80; }
    static constexpr int GetMaxValueLength() { return 250; }
    // Not empty and at most GetMaxNameLength characters.
    static bool IsValidName(const std::string& name);
    // At most GetMaxValueLength characters; the empty text is valid.
    static bool IsValidValue(const std::string& value);

private:
    // What one run of Save works with (config_save.cpp).
    struct SaveRun;

    // Gives the pending element's row in the layer its key, its owners' rows first, and decides
    // whether the row is inserted or updated; new rows join the run's write set. A failure is
    // logged (11002) and leaves the element as it was.
    void GenerateKey(CConfigElementBase* element, int layer, SaveRun& run);
    void WriteRows(SaveRun& run, CConfigProgress* progress);

    CComBSTR m_connectionString;
    LONG m_commandTimeout = 30;
    CComBSTR m_tableName;
    int m_id = -1;
    CProfileManager m_profileManager;
    CProfileLayers m_profileLayers;
    CConfigChangeSet m_changeSet;
    CConfigComponent* m_root = nullptr;
    CConfigComponent* m_badRecords = nullptr;
    bool m_publishAllowed = false;
    CRITICAL_SECTION m_lock;
};
