// A change of a base-table row carried to the folder: until the folder finds the records a change
// touches, it drops every cached record of the base table's change and lets the client refresh.
#include "dataobjects/vantrel_folder.h"

#include "interfaces/session.h"

namespace {

constexpr int kActionDelete = 1;
constexpr int kActionUpdate = 3;
// The client action that makes a view read its folder again.
constexpr LONG kNotifyRefresh = 10;
// The record id that stands for every record of the cache.
constexpr LONG kWholeCache = -1;

} // namespace

bool CVantrelFolder::DBDataSyncOneCheck(const std::string&, int, const std::string&) {
    return true;
}

int CVantrelFolder::DBDataSyncOne(const std::string& baseTable, int action, const std::string&) {
    if (action < kActionDelete || action > kActionUpdate || !BaseTableInViewDef(baseTable))
        return 0;
    InvalidateCacheAtRecId(nullptr, kWholeCache);
    if (m_session != nullptr)
        m_session->UINotifyAction(kNotifyRefresh, m_name, 0);
    return 0;
}

ULONG CVantrelFolder::GetRecordCachePutCount() {
    const std::lock_guard<std::recursive_mutex> lock(m_recordLock);
    return m_recordCache ? m_recordCache->GetPutCount() : 0;
}
