#pragma once
// The "not found" message of a shell command that could not be started, and the process-wide
// flag ShellCommandNotFound that records such a failure for whoever ran the line. The flag is one
// atomic word that any thread may set, clear and read.

#include <atomic>

struct ISession;

// 1 once a command of a shell line could not be started; its readers clear it before a line.
extern std::atomic<int> ShellCommandNotFound;

// Shows the session's error message "<command>: Befehl oder Datei nicht gefunden !" (the
// dictionary's text "VTL4557" in its place when there is one; its "%s" stands for the command,
// "%%" for "%", any other "%" stays as written) and sets ShellCommandNotFound. Without a session
// only the flag is set.
void shell_notfound(ISession* session, const char* command);
