#pragma once
// LastCreatedProcess: the last process a session started (handles, ids, name), published in the
// session's environment as the STARTED_* variables, with waits and a kill. It owns the handles.
// Any thread: the record is guarded by its own mutex, which is never held during a wait, so the
// watchdog thread may kill the process while the session thread waits for it.

#include "platform/com/win_types.h"

#include <memory>
#include <mutex>
#include <string>

class EnvDic;

class LastCreatedProcess {
public:
    // Nothing remembered; the variables go to environment (not owned; null: none are written).
    explicit LastCreatedProcess(EnvDic* environment);
    virtual ~LastCreatedProcess();
    LastCreatedProcess(const LastCreatedProcess&) = delete;
    LastCreatedProcess& operator=(const LastCreatedProcess&) = delete;

    // Clears the record, takes over the handles, copies the name (null: none) and writes the
    // variables.
    void Set(HANDLE process, DWORD processId, HANDLE thread, DWORD threadId, const char* name);
    // Closes the handles and forgets everything; the variables stay as they are.
    void Clear();
    // Sets STARTED_PROCESSID, STARTED_THREADID, STARTED_PROCESSHANDLE, STARTED_THREADHANDLE and
    // STARTED_PROCESSNAME from the record (empty for 0 or no name).
    void ExportVariables();
    // -2 no process remembered; else 0 (no process here has an input queue to become idle).
    int WaitForInputIdle(DWORD timeout);
    // 0 the process has ended, 1 it still runs after timeout ms, -2 no process remembered (or a
    // pumping wait of 0 ms), -3 the wait failed. There is no message queue to pump here: a
    // pumping wait is a plain wait that also reports its outcome to the debugger output.
    int WaitWhileRunning(DWORD timeout, bool pump);
    // Kills the process, with the process group it leads, when it still runs 10 ms later: 0 killed
    // or already ended, -2 no process remembered, -3 the wait failed, -4 the kill failed. The
    // handles are kept.
    int Kill();

private:
    // What a wait or a kill works on, taken under the mutex: the handle stays open while in use
    // even when the record is cleared meanwhile.
    struct Target {
        std::shared_ptr<void> process;
        std::string name; // "unknown ProcessName" when none is known
    };
    Target Current() const;
    void ClearLocked();
    void ExportLocked();

    mutable std::mutex m_mutex; // guards every field below
    std::shared_ptr<void> m_process;
    DWORD m_processId = 0;
    std::shared_ptr<void> m_thread;
    DWORD m_threadId = 0;
    std::string m_name; // empty: none
    EnvDic* m_environment;
};
