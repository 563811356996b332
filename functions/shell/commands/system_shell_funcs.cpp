#include "functions/shell/commands/system_shell_funcs.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"
#include "interfaces/session.h"
#include "platform/os/process.h"
#include "platform/os/wait_result.h"
#include "script/qelenv.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kDefaultInterpreter = "/bin/sh";
constexpr std::size_t kMostWords = 30;

// Starts the program with the session's exported variables and waits for its end: its exit
// code, or -1 when it cannot be started or waited for.
int RunAndWait(ISession& session, const std::vector<std::string>& argv, bool searchPath) {
    const std::unique_ptr<char, void (*)(void*)> environment(
        session.GetEnvironment().getSortedBlock(0), mem_free);
    PROCESS_INFORMATION info{};
    platform::os::SpawnOptions options;
    options.searchPath = searchPath;
    if (platform::os::SpawnProcess(argv, info, environment.get(), options) != 0)
        return -1;
    DWORD exitCode = 0;
    const bool ended = WaitForSingleObject(info.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    return ended ? static_cast<int>(exitCode) : -1;
}

} // namespace

int system_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    ISession* session = GetUser();
    if (!arguments || session == nullptr)
        return -1;
    std::string interpreter = session->GetEnvString("COMSPEC");
    if (empty(interpreter.c_str()))
        interpreter = kDefaultInterpreter;
    return RunAndWait(*session, {interpreter, "-c", *arguments}, true);
}

int systemx_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    ISession* session = GetUser();
    const std::vector<std::string> words = shell::ArgumentWords(arguments, kMostWords);
    if (words.empty() || empty(words[0].c_str()) || session == nullptr)
        return -1;
    return RunAndWait(*session, words, false);
}
