// The session's element-linking services: reading the relationship types for its link table.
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
