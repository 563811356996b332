#pragma once
// What the session offers lower rooms for data changes: the deferred notifications of its own
// writes, and the hand-over of a base-table change to the open folders. Implemented by the
// session; the notifications are guarded by the session's own locks.

#include <string>

class ISessionDataSync {
public:
    // Appends the notification while the defer flag is set and no job server runs.
    virtual void QueueDBDataSync(const std::string& baseTable, int action,
                                 const std::string& keyWhere) = 0;
    // Hands the deferred notifications, in order, to DBDataSync as own writes of the entity type.
    virtual void FlushDeferredDBDataSync(const std::string& entityType) = 0;
    virtual void ClearDeferredDBDataSync() = 0;
    // Carries one change of a base-table row (1 delete, 2 insert, 3 update, 4 reset) to the open
    // folders. Throws nothing.
    virtual void DBDataSync(const std::string& baseTable, int action, const std::string& key,
                            bool ownWrite, const std::string& entityType) = 0;
    // Starts a new run: no base table counts as handled.
    virtual void ClearSyncedBaseTables() = 0;
    // Forgets the notifications already handled, unless keep is set.
    virtual void ClearClientDBDataSyncItems(bool keep) = 0;
    // Resets the open folders that read the base table, and journals the reset for the other
    // sessions unless skipJournal: 0, or -1 after a logged failure.
    virtual int ResetFolder(const std::string& baseTable, bool skipJournal) = 0;

protected:
    ~ISessionDataSync() = default;
};
