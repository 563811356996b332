#include "functions/shell/commands/dlg_shell_funcs.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"
#include "functions/shell/commands/selefile_shell_func.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Shows the dialog for the variable and stores the chosen path: the dialog's result.
int ChooseInto(ISession& session, const std::string& variable, const std::string& start,
               const char* message, bool saveAs, bool confirmOverwrite) {
    char path[kShellDialogPathLength + 1] = {};
    start.copy(path, kShellDialogPathLength);
    const int result = saveAs ? session.SaveAsDialog(path, sizeof path, message, confirmOverwrite)
                              : session.OpenFileDialog(path, sizeof path, message);
    session.GetEnvironment().put((variable + "=" + (result == 0 ? path : "")).c_str());
    return result;
}

} // namespace

int DlgOpen_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* message = skipspace(GetArguments(command, arguments));
    const std::vector<std::string> words = shell::ArgumentWords(arguments, 2);
    if (empty(shell::WordText(words, 0).c_str())) {
        errplog(10010, "\"DlgOpen(...\" variable unknown");
        return -1;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    return ChooseInto(*session, shell::WordText(words, 0), shell::WordText(words, 1), message,
                      false, false);
}

int DlgSaveAs_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* message = skipspace(GetArguments(command, arguments));
    const std::vector<std::string> words = shell::ArgumentWords(arguments, 3);
    if (empty(shell::WordText(words, 1).c_str())) {
        errplog(10010, "\"DlgSaveAs(...\" variable unknown");
        return -1;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const bool confirm = shell::WordText(words, 0).starts_with('1');
    return ChooseInto(*session, shell::WordText(words, 1), shell::WordText(words, 2), message, true,
                      confirm);
}
