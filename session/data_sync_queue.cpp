// The data-change notifications of the session's own record writes: held back in the order the
// connection queues them while a write runs, and handed to DBDataSync once it has succeeded.
#include "session/vantrel_user.h"

void CVANTRELUser::QueueDBDataSync(const std::string& baseTable, int action,
                                   const std::string& keyWhere) {
    // A running job server propagates nothing, nor does the session while it writes a log row.
    if (!m_deferDBDataSync || IsJobServerRunning())
        return;
    const std::lock_guard<std::mutex> lock(m_dataSyncMutex);
    m_queuedDBDataSync.push_back(DBDataSyncRequest{baseTable, keyWhere, action});
}

void CVANTRELUser::FlushDeferredDBDataSync(const std::string& entityType) {
    if (IsJobServerRunning() || !m_deferDBDataSync)
        return;
    std::vector<DBDataSyncRequest> requests;
    {
        const std::lock_guard<std::mutex> lock(m_dataSyncMutex);
        requests = m_queuedDBDataSync;
    }
    if (requests.empty())
        return;
    ClearSyncedBaseTables();
    for (const DBDataSyncRequest& request : requests)
        DBDataSync(request.baseTable, request.action, request.keyWhere, true, entityType);
    // The notifications stay known, so that the journal run that reads the same changes later
    // skips them.
    ClearClientDBDataSyncItems(true);
}

void CVANTRELUser::ClearDeferredDBDataSync() {
    const std::lock_guard<std::mutex> lock(m_dataSyncMutex);
    m_queuedDBDataSync.clear();
}

std::vector<DBDataSyncRequest> CVANTRELUser::GetQueuedDBDataSync() const {
    const std::lock_guard<std::mutex> lock(m_dataSyncMutex);
    return m_queuedDBDataSync;
}
