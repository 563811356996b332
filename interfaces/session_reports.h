#pragma once
// What the session offers lower rooms for error reports and traces: database errors reported
// through the channels the session's settings choose, the trace and test masks, the session's
// number and reference count that trace lines show, and the diagnostic dumps of its configuration
// and function tables. Implemented by the session.

#include "platform/com/com_error.h"

#include <cstdint>

class CConnectionBase;
class CPerformanceManager;

class ISessionReports {
public:
    // Reports a caught database error once per OLE DB error record of the thread's current error
    // information through the channels that _DB_ERR_OUTPUT_ selects: 0, E_FAIL or 1 (a record
    // could not be read); throws nothing. The form with a connection entry ignores the entry.
    virtual HRESULT ReportComError(const _com_error& error, int code) = 0;
    virtual HRESULT ReportComError(const _com_error& error, int code, CConnectionBase* entry) = 0;
    // Reports the description and source of the thread's current error information through the
    // same channels; nothing when there is none.
    virtual void ReportErrorInfo(int code) = 0;
    // The number of database errors given to the reports so far on the calling thread and on the
    // worker threads it began for its own work (a selection's reader): a caller compares it
    // before and after a step to learn whether the database failed for that step. What another
    // thread reports meanwhile is not counted.
    virtual std::uint64_t GetDatabaseFailureCount() const = 0;
    // The database trace mask: the integer value of _DB_TRACE_, 0 when unset.
    virtual int GetDBTraceFlags() const = 0;
    // The test mask: the number last assigned to _QEL_TEST_ in the session's environment.
    virtual int GetTestMask() const = 0;
    // The session's number among the process's logins, and its current reference count.
    virtual int GetSessionNumber() const = 0;
    virtual LONG GetReferenceCount() const = 0;
    // The session's timers of the performance trace.
    virtual CPerformanceManager& GetPerformanceManager() = 0;
    // Writes the rows of the session's configuration table to the file: true when written; false
    // before the login made the configuration or when the file cannot be written.
    virtual bool DumpConfiguration(const char* fileName) = 0;
    // Writes the session's function tables to the file (replaced): 0; -1 and an error-log line
    // when it cannot be opened.
    virtual int DumpFunctions(const char* path) = 0;

protected:
    ~ISessionReports() = default;
};
