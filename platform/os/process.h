#pragma once
// Processes in the Windows shape. A process handle is a pidfd (a descriptor that names one process
// for good, so that waits and kills never reach a process that took over its id later) held in a
// HANDLE; there are no thread handles. A child that SpawnProcess started is reaped by the wait
// that sees it end, or, when its handle is closed while it runs, by a later SpawnProcess or
// CloseHandle; other processes are never reaped here. Failures store the errno for GetLastError.
// Any thread; the started children are guarded by their own mutex.

#include "platform/com/win_types.h"

#include <string>
#include <vector>

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

constexpr DWORD PROCESS_TERMINATE = 0x0001;
// The exit code of a process that still runs.
constexpr DWORD STILL_ACTIVE = 259;

// A handle of the process with that id, or null when there is none. Access and inherit flag are
// not checked here: the kernel checks the right to signal in TerminateProcess.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
// Kills the process at once (the exit code cannot be chosen here: it ends by SIGKILL). TRUE when
// the kill was sent; like the Windows call it does not wait for the end.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Kills, like TerminateProcess, a child SpawnProcess started in a process group of its own
// together with every process of that group (the programs it started in turn). The group is
// only signalled while the child is not reaped, so its id cannot name another group. TRUE when
// the kill was sent; FALSE (GetLastError) as TerminateProcess.
BOOL TerminateProcessGroup(HANDLE process);
// Waits up to milliseconds (INFINITE: for ever) for the process to end: WAIT_OBJECT_0 ended,
// WAIT_TIMEOUT still running, WAIT_FAILED (a null or invalid handle).
DWORD WaitForSingleObject(HANDLE process, DWORD milliseconds);
// 0 at once: no process here has a message queue whose idle state could be waited for.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
// The exit code of a process SpawnProcess started: its exit status, 128 plus the signal that
// ended it, or STILL_ACTIVE while it runs. FALSE (GetLastError: ECHILD) for any other process,
// whose end is not this process's to see, and for a null or invalid handle (EBADF).
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Closes the handle; FALSE for a null or invalid one.
BOOL CloseHandle(HANDLE handle);

namespace platform::os {

// How SpawnProcess starts a program.
struct SpawnOptions {
    // The child's working directory; null or empty: this process's current directory.
    const char* workingDirectory = nullptr;
    // Whether a program without "/" is searched along the PATH; without the search it names a
    // file of this process's current directory (also when the child gets another one).
    bool searchPath = true;
    // The text the child reads as its standard input, which then ends; null: /dev/null. It is
    // written before the start and must fit the pipe (a few kilobytes at most).
    const std::string* standardInput = nullptr;
    // Whether the child leads a process group of its own (TerminateProcessGroup ends it whole).
    bool ownProcessGroup = false;
};

// The program, the arguments, the environment block's texts and the working directory are the
// system's texts and names: they go out in the file system's encoding, and a program or folder path
// is found as disk_path.h says. Starts argv[0] with the arguments and the environment block
// (NAME=value texts, each ended by a NUL, then one more NUL; null: this process's environment),
// with all signals at their defaults, in the options' working directory. A program without "/" is
// searched along the PATH of that environment (the C library's default path when it has none)
// unless the options say otherwise. The child reads standard input from /dev/null and writes
// standard output and error there; it inherits no other descriptor. 0 with info filled (hThread
// null, dwThreadId the process id), or the errno of the failed start (info untouched): EINVAL
// without arguments, ENOENT for an empty or missing program or working directory, EACCES for one
// that cannot be run (a folder, a file without execute permission).
int SpawnProcess(const std::vector<std::string>& argv, PROCESS_INFORMATION& info,
                 const char* environment = nullptr, const SpawnOptions& options = {});

} // namespace platform::os
