#pragma once
// The start of an outside program from a shell line: no shell sees the command; its words (split
// at white space outside double quotes) are the program and its arguments, and the program runs
// on with the session's exported variables as its environment. Runs on the session's thread.

struct ISession;

// Starts the command: 0 once the program runs (it becomes the session's last created process,
// which sets STARTED_PROCESSNAME and its siblings), else the errno of the failed start (2 for a
// program that is not there, also for an empty program word) after the "not found" message
// (shell_notfound). Trace bit 0x1 of the session logs the start (10011) and its outcome (10000).
// Without a session the program gets this process's environment and is not remembered.
int shell_run_external(ISession* session, const char* command);
