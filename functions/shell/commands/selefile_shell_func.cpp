/*
 * Runs the session's file dialog and stores the wanted parts of the chosen path. Execute prepares
 * the starting path and handles the result, while SelefileParts only works on text and can be
 * called on its own. The path buffer serves as input and output of the dialog.
 */
#include "functions/shell/commands/selefile_shell_func.h"

#include "base/path_text.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <optional>
#include <strings.h>
#include <vector>

std::string SelefileParts(const char* path, const char* parts) {
    const std::string whole = path != nullptr ? path : "";
    const char* word = parts != nullptr && *parts != '\0' ? parts : "DFE";
    // The name points into whole, so its distance from the start is the length of the folder,
    // separator included.
    const char* name = basename_ptr(whole.c_str());
    const std::string folder = whole.substr(0, static_cast<std::size_t>(name - whole.c_str()));
    // As large as the whole path with its terminator, so a stem of any length fits.
    std::vector<char> stem(whole.size() + 1);
    // Longer words must be tested first, since "DFE" also begins with "DF" and "D". For
    // "/tmp/a.txt", DF gives "/tmp/a", D gives "/tmp/", FE gives "a.txt" and F gives "a".
    if (strncasecmp(word, "DFE", 3) == 0)
        return whole;
    if (strncasecmp(word, "DF", 2) == 0)
        return folder + strip_ext(stem.data(), name);
    if (strncasecmp(word, "D", 1) == 0)
        return folder;
    if (strncasecmp(word, "FE", 2) == 0)
        return name;
    if (strncasecmp(word, "F", 1) == 0)
        return strip_ext(stem.data(), name);
    return whole;
}

int selefile_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* message = skipspace(GetArguments(command, arguments));
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const std::vector<std::string> words = shell::ArgumentWords(arguments, 3);
    const std::string& variable = shell::WordText(words, 0);
    char path[kShellDialogPathLength + 1] = {};
    // copy writes no terminator; the zeroed buffer is one longer than the most it copies and so
    // supplies it.
    shell::WordText(words, 1).copy(path, kShellDialogPathLength);
    const int result = session->OpenFileDialog(path, sizeof path, message);
    std::string value;
    if (result == 0) {
        if (empty(variable.c_str()))
            return -2;
        value = SelefileParts(path, shell::WordText(words, 2).c_str());
    }
    // This also runs after a cancelled or failed dialog, where value is still empty and so clears
    // the variable.
    if (!empty(variable.c_str()))
        session->GetEnvironment().exec((variable + "=" + value).c_str());
    return result;
}
