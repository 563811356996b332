#pragma once
// The processes of this machine, read from the proc file system. A process's name is the
// file-name part of its executable (the "exe" link), else of argv[0] from "cmdline" (other users'
// processes), never the cut "comm". Plain functions; any thread. The root parameter names the
// proc file system to read (tests give a tree of their own).

#include "platform/com/win_types.h"

#include <string>
#include <vector>

namespace platform::os {

struct ProcessEntry {
    DWORD processId;
    std::string name;
};

// The processes in ascending id order; those without a name (kernel threads, processes that
// ended while the list was read) are left out. false when the root cannot be read.
bool ListProcesses(std::vector<ProcessEntry>& processes, const std::string& root = "/proc");
// The name of one process as ListProcesses gives it; empty when it has none or does not exist.
std::string ProcessName(DWORD processId, const std::string& root = "/proc");
// The real user id of the process; -1 when it cannot be read.
long ProcessRealUserId(DWORD processId, const std::string& root = "/proc");
// The id of the process's parent; 0 when it cannot be read.
DWORD ProcessParentId(DWORD processId, const std::string& root = "/proc");
// true when this process can read its own entry of the proc file system.
bool ProcessListAvailable();

} // namespace platform::os
