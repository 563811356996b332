#pragma once
// COperationUnit: the writes of one operation as one database transaction. While a unit is open
// on a thread, every connection handle that thread opens for the unit's connection entry works on
// the unit's connection, so that an operation's record writes, log rows and keys drawn from the
// key table are committed or rolled back together: a refusal, a lock time-out, a full disk or a
// killed process leaves all of them or none. A unit opened inside another on the same entry is a
// savepoint of it. A unit neither committed nor rolled back is rolled back when it ends. Used on
// one thread; the connection it holds is that thread's alone.

#include <memory>

class CConnectionBase;
class CVantrelConnection;
struct _Connection;
struct ISession;

class COperationUnit {
public:
    // Opens the unit on the entry of the handle id (0: the session's default connection) and
    // begins its transaction, which takes the database's write lock, waiting for another writer
    // up to the command timeout. A unit that cannot begin is not open; the reason is in the error
    // log with the code, and the thread's current error tells it.
    COperationUnit(ISession* session, int handleId, int logCode);
    ~COperationUnit();
    COperationUnit(const COperationUnit&) = delete;
    COperationUnit& operator=(const COperationUnit&) = delete;

    bool IsOpen() const { return m_open; }
    // Makes the writes since the unit began stay (for an inner unit: part of the outer one's):
    // true; false when the unit is not open or the commit failed, which leaves none of them (the
    // reason logged with the code).
    [[nodiscard]] bool Commit();
    // Undoes every write since the unit began; nothing when the unit is not open.
    void Rollback();

    // The connection of the unit that is open on this thread for the entry; null when none is.
    static _Connection* HeldConnection(const CConnectionBase* entry);

private:
    // Reports the failure of a step of the unit (the current exception) with the code.
    void ReportFailure(const char* step);

    ISession* m_session;
    int m_logCode;
    std::unique_ptr<CVantrelConnection> m_handle;
    bool m_holds = false; // this unit put its connection up for the thread's handles
    bool m_open = false;
};
