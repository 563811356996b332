#pragma once
// killlastcreatedprocess() (also registered as lastcreatedprocesskill()) and
// lastcreatedprocesswait([milliseconds]): stop or wait for the last process the session started.

#include "functions/shell/shell_func.h"

class KillLastCreatedProcess_ShellFunc : public CShellFunc {
public:
    KillLastCreatedProcess_ShellFunc(CShellFuncList* list, const char* name)
        : CShellFunc(list, name, true) {}
    // Kills the process when it still runs 10 ms later: 0 done or not running, -2 no process,
    // -3 the wait failed, -4 the kill failed.
    int Execute(const char* command) override;
};

class LastCreatedProcessWait_ShellFunc : public CShellFunc {
public:
    LastCreatedProcessWait_ShellFunc(CShellFuncList* list, const char* name)
        : CShellFunc(list, name, true) {}
    // Waits up to the milliseconds (1000 without an argument) for the process to end: 0 ended,
    // 1 still running, -2 no process (also for a wait of 0 ms), -3 the wait failed.
    int Execute(const char* command) override;
};
