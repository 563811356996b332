/*
 * Builds the prompt first, then either shows it as a message or asks for the variable's value,
 * depending on whether a variable is named. The session does the substitution, the dialog and the
 * storing.
 */
#include "functions/shell/commands/read_shell_func.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <memory>
#include <optional>
#include <string>

int read_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* rest = GetArguments(command, arguments);
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    // The substituted text is heap memory that this function has to free; the pointer does so on
    // each way out.
    const std::unique_ptr<char, void (*)(void*)> substituted(
        heap_text_failure_as_none(session->SubstituteFunctions(nullptr, skipspace(rest))),
        mem_free);
    const std::string prompt =
        substituted == nullptr || *substituted == '\0' ? "   " : substituted.get();
    const std::string variable = shell::WordText(shell::ArgumentWords(arguments, 1), 0);
    if (empty(variable.c_str())) {
        session->InfoMessageF("%s", prompt.c_str());
        return 0;
    }
    QELENV& environment = session->GetEnvironment();
    // The same string carries the default into the dialog and the answer out of it.
    std::string answer = environment.get(variable.c_str()).value_or("");
    const int result =
        session->UIStringPrompt(prompt.c_str(), session->GetProductInfo(0).c_str(), answer);
    // 1 stores the answer and 0 stores the empty text; with any other result the variable keeps
    // its old value.
    if (result != 1 && result != 0)
        return result;
    environment.put((variable + "=" + (result == 1 ? answer : std::string())).c_str());
    return 0;
}
