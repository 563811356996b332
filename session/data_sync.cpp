// Data changes arriving at the session: folder resets, the change journal's rows and the replay of
// the session's own writes, with the per-run bookkeeping that keeps a change from being handled
// twice.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"

namespace {

constexpr int kActionResetFolders = 4;

// The text under which a notification counts as handled: "<base table>_<action>_<key>".
std::string HandledKey(const std::string& baseTable, int action, const std::string& key) {
    return baseTable + "_" + std::to_string(action) + "_" + key;
}

} // namespace

int CVANTRELUser::ResetFolder(const std::string& baseTable, bool skipJournal) {
    try {
        if (!skipJournal) {
            // The other sessions reset their folders when their next journal run reads the row.
            CVantrelConnection handle(this, database::kDefaultConnectionName);
            handle.LogResetFolders(baseTable);
        }
        DBDataSync(baseTable, kActionResetFolders, "", false, "");
        return 0;
    } catch (...) {
        errplog(2800, "Error in CVANTRELUser::ResetFolder");
        return -1;
    }
}

void CVANTRELUser::ClearSyncedBaseTables() {
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    m_syncedBaseTables.clear();
}

void CVANTRELUser::ClearClientDBDataSyncItems(bool keep) {
    if (keep)
        return;
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    m_clientDBDataSyncItemsDone.clear();
}

void CVANTRELUser::DBDataSync(const std::string& baseTable, int action, const std::string& key,
                              bool replay, const std::string& entityType) {
    try {
        const bool filterDuplicates = m_environment.getInt("DBSYNC_INTERVAL", 0) > 0;
        const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
        if (filterDuplicates) {
            // A journal row of a change the session has already handled (its own write, replayed
            // before the journal run read it) is not handled again.
            const bool added =
                m_clientDBDataSyncItemsDone.insert(HandledKey(baseTable, action, key)).second;
            if (!added && !replay)
                return;
        }
        m_syncedBaseTables.insert(baseTable);
        m_receivedDataChanges.push_back(
            session::ReceivedDataChange{baseTable, action, key, replay, entityType});
    } catch (...) {
        errplog(2128, "Unhandled Exception in DBDataSync");
    }
}

std::vector<session::ReceivedDataChange> CVANTRELUser::GetReceivedDataChanges() const {
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    return m_receivedDataChanges;
}

std::set<std::string> CVANTRELUser::GetSyncedBaseTables() const {
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    return m_syncedBaseTables;
}

std::set<std::string> CVANTRELUser::GetClientDBDataSyncItemsDone() const {
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    return m_clientDBDataSyncItemsDone;
}
