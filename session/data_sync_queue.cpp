// The data-change notifications of the session's own record writes, recorded in the order the
// connection queues them.
#include "session/vantrel_user.h"

void CVANTRELUser::QueueDBDataSync(const std::string& baseTable, int action,
                                   const std::string& keyWhere) {
    const std::lock_guard<std::mutex> lock(m_dataSyncMutex);
    m_queuedDBDataSync.push_back(DBDataSyncRequest{baseTable, action, keyWhere});
}

std::vector<DBDataSyncRequest> CVANTRELUser::GetQueuedDBDataSync() const {
    const std::lock_guard<std::mutex> lock(m_dataSyncMutex);
    return m_queuedDBDataSync;
}
