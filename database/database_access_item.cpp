/*
 * Supplies what the connection list lacks by itself: the ini file whose settings describe new
 * entries, and the owner session they are made with.
 */
#include "database/database_access_item.h"

int CDatabaseAccessItem::GetOrCreateHandleId(const std::string& name) {
    return m_connectionList.GetOrCreateConnectionHandle(m_iniFile, name);
}

CConnectionBase* CDatabaseAccessItem::GetConnectionById(int index) const {
    return m_connectionList.GetConnectionById(index);
}

CConnectionList& CDatabaseAccessItem::GetConnectionList(ISession* session) {
    m_connectionList.SetOwner(session);
    return m_connectionList;
}
