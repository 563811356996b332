#pragma once
// The session's data-change notifications of one statement of a record write, shared by the
// dialects' statement lists. Never throws past a notification that cannot be made.

class CDMLStmtItem;
struct ISession;

namespace database {

// Queues the session's notification of the item (nothing without a session); an item on the CRC
// list also notifies the cross references of the CRC list's entry.
void QueueNotifications(ISession* session, const CDMLStmtItem& item);

} // namespace database
