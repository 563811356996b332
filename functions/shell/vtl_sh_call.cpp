#include "functions/shell/vtl_sh_call.h"

#include "base/error_log.h"
#include "base/made_files.h"
#include "base/product_identity.h"
#include "functions/shell/shell_func_list.h"
#include "functions/shell/shell_line.h"
#include "functions/shell/shell_run_external.h"
#include "interfaces/session.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The number the dispatcher's trace lines carry.
constexpr int kTraceNumber = 0;

// Runs one command: the shell command, the function or the outside program it names.
int RunCommand(CShellFuncList& shellFuncs, VTL_DB_WD* context, char* command) {
    if (CShellFunc* found = shellFuncs.Find(command))
        return found->Execute(command);
    ISession* session = shellFuncs.GetUser();
    const std::size_t wordLength = shell_word_length(command);
    char word[kShellWordSize];
    const std::size_t kept = std::min(wordLength, kShellWordSize - 1);
    if (kept < wordLength)
        errplog(3559, "CommandWord too long (%d)! truncted to (%d)", static_cast<int>(wordLength),
                static_cast<int>(kept));
    std::memcpy(word, command, kept);
    word[kept] = '\0';
    if (session != nullptr && session->FunctionExists(context, word)) {
        const ShellCallParts parts = shell_splitcall(command, wordLength);
        return session->DispatchFunction(context, word, parts.argument, parts.rest);
    }
    return shell_run_external(session, command);
}

} // namespace

int vtl_sh_call(CShellFuncList& shellFuncs, VTL_DB_WD* context, char* line) {
    const bool trace = CProductIdentity::GetInstance()->GetDebugMask() != 0;
    int result = 1;
    // A later command of the line never replaces a file an earlier one made through another name.
    const base::MadeFilesScope made;
    ShellLineCommands commands(line);
    ISession* session = shellFuncs.GetUser();
    while (char* command = commands.Next()) {
        const std::uint64_t failuresBefore =
            session != nullptr ? session->GetDatabaseFailureCount() : 0;
        // A function call is cut in place; the trace shows the command as it was.
        const std::string traced = trace ? command : "";
        if (trace)
            errplog(10001, "vtl_sh_call()[%d]:'%s'", kTraceNumber, traced.c_str());
        result = RunCommand(shellFuncs, context, command);
        if (trace)
            errplog(10002, "vtl_sh_call()[%d]:'%s' -> %d", kTraceNumber, traced.c_str(), result);
        // A command that fails goes on to the next, unless it failed because the database did:
        // what follows would work on data that is not there (an export of a selection whose fill
        // failed), so the line ends and answers that failure.
        if (result != 0 && session != nullptr &&
            session->GetDatabaseFailureCount() != failuresBefore) {
            errplog(3560, "the line ends after a command that met a database failure (%d)", result);
            break;
        }
    }
    return result;
}
