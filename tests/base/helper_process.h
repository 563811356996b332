#pragma once
// Helper processes for the process tests: this test program, started again under a name that no
// other process has, does one small job chosen by an environment variable and exits before any
// test runs: sleep, or kill every process of its own name and write the result to a file.

#include "platform/os/process.h"

#include <string>
#include <sys/types.h>

namespace testhelper {

// A copy of this test program in the current directory under a name made unique by this
// process's id and tag; its full path. The name is the file-name part.
std::string UniqueHelper(const std::string& tag);
// Starts the helper at path; it sleeps ms milliseconds and exits. Fails the test when it cannot.
PROCESS_INFORMATION StartSleeper(const std::string& path, int ms);
// Starts the helper at path in a forked child that runs as user and group 65534; it sleeps ms
// milliseconds. The child's id, or -1.
pid_t StartSleeperAsNobody(const std::string& path, int ms);
// Whether user 65534 can run the helper at path: it can reach the program and the build's module
// it loads (a checkout in a folder closed to others, such as a home folder of mode 0700, keeps
// the module from it).
bool NobodyCanRun(const std::string& path);
// Starts the helper at path; it calls killProcessbyName with its own name and writes the result
// to the file resultPath.
PROCESS_INFORMATION StartSelfKiller(const std::string& path, const std::string& resultPath);
// Waits until the process shows the name in the process list (after its exec): true when it does.
bool WaitForName(pid_t pid, const std::string& name);

} // namespace testhelper
