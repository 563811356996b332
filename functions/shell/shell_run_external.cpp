#include "functions/shell/shell_run_external.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "functions/shell/shell_notfound.h"
#include "interfaces/session.h"
#include "platform/os/command_line_words.h"
#include "platform/os/last_error.h"
#include "platform/os/process.h"
#include "script/last_created_process.h"
#include "script/qelenv.h"

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace {

// The longest a started program is waited for to become ready for input.
constexpr DWORD kInputIdleTimeout = 120000;

} // namespace

int shell_run_external(ISession* session, const char* command) {
    const char* line = command != nullptr ? command : "";
    const bool trace = session != nullptr && (session->GetTestMask() & 0x1) != 0;
    if (trace)
        errplog(10011, "vor CreateProcess(NULL,'%s',...)", line);
    // The session's exported variables, sorted; this process's own environment when there are
    // none to be had.
    std::unique_ptr<char, void (*)(void*)> environment(
        session != nullptr ? session->GetEnvironment().getSortedBlock(0) : nullptr, mem_free);
    const std::vector<std::string> words = platform::os::CommandLineWords(line);
    PROCESS_INFORMATION info{};
    // In a group of its own, so that a kill of the last created process ends its programs too.
    platform::os::SpawnOptions options;
    options.ownProcessGroup = true;
    const int result = words.empty()
                           ? ENOENT
                           : platform::os::SpawnProcess(words, info, environment.get(), options);
    if (result != 0) {
        shell_notfound(session, line);
        if (trace)
            errplog(10000, "CreateProcess(NULL,'%s',...)->%d", line, result);
        return result;
    }
    if (trace)
        errplog(10000, "CreateProcess(NULL,'%s',...)->succeeded (GetLastError()->%d)", line,
                static_cast<int>(GetLastError()));
    LastCreatedProcess* last = session != nullptr ? session->GetLastCreatedProcess() : nullptr;
    if (last == nullptr) {
        CloseHandle(info.hProcess);
        return 0;
    }
    last->Set(info.hProcess, info.dwProcessId, info.hThread, info.dwThreadId, words[0].c_str());
    last->WaitForInputIdle(kInputIdleTimeout);
    return 0;
}
