#pragma once
// CWatchDog: what the job-server poll and the one-job run see of the watchdog that times their
// jobs: the idle flag, the time-out, the session, the trace log and the list of command lines of
// the running job.

#include <string>

struct ISession;

class CWatchDog {
public:
    virtual ~CWatchDog() = default;
    // true: no job is timed (the count stops); false: a job runs and its time-out counts down.
    virtual void SetIdle(bool idle) = 0;
    virtual bool IsIdle() const = 0;
    // The seconds left for the running job.
    virtual void SetTimeout(int seconds) = 0;
    // The session whose environment, trace mask, last created process and client are used.
    virtual void SetUser(ISession* session) = 0;
    // A line of the trace file "JobServer.Log" at the level, when the session's test mask has
    // the bit 0x800.
    virtual void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;
    // The command lines of the running job.
    virtual void AddCommand(const std::string& line) = 0;
    virtual void ClearCommands() = 0;
    // Logs the command lines at the level in list order, numbered from the count minus 1 down.
    virtual void DumpCommands(int level) = 0;
};
