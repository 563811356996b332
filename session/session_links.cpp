// The session's element-linking services: reading the relationship types for its link table, and
// the relationship ids that fit a record and a child type.
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "jobs/link_table.h"
#include "session/vantrel_user.h"

bool CVANTRELUser::ReadLinkTable(RelationshipTypeArray& entries) {
    entries.reset();
    CVantrelConnection connection(this, database::kDefaultConnectionName);
    if (!connection.IsConnected() && !connection.Reconnect())
        return false;
    return connection.ReadRelationshipTypes(entries);
}

IRelationshipTypes* CVANTRELUser::GetRelationshipTypes() {
    return m_linkElement.GetLinkTable();
}

BSTR CVANTRELUser::GetRelationshipIds(IRecordBuffer* record, const WCHAR* childType) {
    const std::optional<std::u16string> ids = m_linkElement.GetRelationshipIds(record, childType);
    return ids ? SysAllocString(ids->c_str()) : nullptr;
}
