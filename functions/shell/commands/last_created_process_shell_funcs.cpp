/*
 * Both commands fetch the session's record of its last created process and pass the work to it,
 * returning its result. A missing session and a missing record both count as no process.
 */
#include "functions/shell/commands/last_created_process_shell_funcs.h"

#include "base/number_text.h"
#include "interfaces/session.h"
#include "script/last_created_process.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr DWORD kDefaultWait = 1000;
// The result when the session has no last created process.
constexpr int kNoProcess = -2;

} // namespace

int KillLastCreatedProcess_ShellFunc::Execute(const char*) {
    ISession* session = GetUser();
    LastCreatedProcess* last = session != nullptr ? session->GetLastCreatedProcess() : nullptr;
    return last != nullptr ? last->Kill() : kNoProcess;
}

int LastCreatedProcessWait_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    ISession* session = GetUser();
    LastCreatedProcess* last = session != nullptr ? session->GetLastCreatedProcess() : nullptr;
    if (last == nullptr)
        return kNoProcess;
    // A negative number is raised to 0 before the cast, since -1 as a DWORD would be a wait of
    // 4294967295 ms. Only a missing argument gives the default.
    const DWORD milliseconds =
        arguments ? static_cast<DWORD>(std::max(0, bounded_atoi(arguments->c_str())))
                  : kDefaultWait;
    // The wait that would handle window messages: there are none here.
    return last->WaitWhileRunning(milliseconds, true);
}
