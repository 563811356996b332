#pragma once
// What the session offers lower rooms for data changes: the deferred notifications of its own
// writes, the hand-over of a base-table change to the open folders, and the scripts' refreshes
// and reconnect. Implemented by the session; the notifications are guarded by the session's own
// locks.

#include <string>

struct VTL_DB_WD;

class ISessionDataSync {
public:
    // Appends the notification while the defer flag is set and no job server runs.
    virtual void QueueDBDataSync(const std::string& baseTable, int action,
                                 const std::string& keyWhere) = 0;
    // Hands the deferred notifications, in order, to DBDataSync as own writes of the entity type.
    virtual void FlushDeferredDBDataSync(const std::string& entityType) = 0;
    virtual void ClearDeferredDBDataSync() = 0;
    // The defer flag (set when the session is made): while it is set, record writes queue the
    // notifications above; while it is clear they queue none.
    virtual bool IsDeferringDBDataSync() const = 0;
    virtual void SetDeferDBDataSync(bool set) = 0;
    // Carries one change of a base-table row (1 delete, 2 insert, 3 update, 4 reset) to the open
    // folders. Throws nothing.
    virtual void DBDataSync(const std::string& baseTable, int action, const std::string& key,
                            bool ownWrite, const std::string& entityType) = 0;
    // Starts a new run: no base table counts as handled.
    virtual void ClearSyncedBaseTables() = 0;
    // Forgets the notifications already handled, unless keep is set.
    virtual void ClearClientDBDataSyncItems(bool keep) = 0;
    // The database utilities of the scripts; neither lets an exception out. DBUtilsSync
    // (context may be null) brings the client and the caches up to date after changes the
    // session did not see: 1 or 101 reload the context's record and tell the client (3 or 103
    // done, 1 gone); 2 clear the selection cache and tell the client 10; 3 also clear every open
    // folder's record cache, set the defer flag, drop the queued single-change tasks, move the
    // journal start to its newest entry; 4 clear the caches without notice; 10 clear, 11 set the
    // defer flag; other modes nothing. 0, or -1 after an exception. DBUtilsReconnect makes the
    // connection of the context's folder live again and, when it is, tells the user (GUI1451)
    // and runs mode 2: 0; -1 without a folder object, when the connection is still not alive,
    // or after an exception.
    virtual int DBUtilsSync(VTL_DB_WD* context, int mode) = 0;
    virtual int DBUtilsReconnect(VTL_DB_WD* context) = 0;
    // Resets the open folders that read the base table, and journals the reset for the other
    // sessions unless skipJournal: 0, or -1 after a logged failure (also when the journal row
    // could not be written; the own folders are reset all the same).
    virtual int ResetFolder(const std::string& baseTable, bool skipJournal) = 0;
    // The job server: StartJobServer replaces the data-sync task by the polling task "JOBSERVER"
    // for the job types of the key list (decimal keys separated by commas): 0; -1 for a key list
    // of another form, or a COMPUTERNAME too long for the job claim (nothing started, logged).
    // StopJobServer removes that task and sets the data-sync task up again: 0. Client's thread.
    virtual int StartJobServer(const char* jobTypeKeys) = 0;
    virtual int StopJobServer() = 0;

protected:
    ~ISessionDataSync() = default;
};
