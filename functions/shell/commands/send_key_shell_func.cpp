/*
 * Checks the arguments and keys, packs them into one line of text and sends that to the desktop
 * client through the session. When the client does not answer 0, LogNoWindow picks the log text by
 * which of class and title were given. Nothing is sent unless there are keys and a session.
 */
#include "functions/shell/commands/send_key_shell_func.h"

#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "functions/shell/commands/client_quote.h"
#include "functions/shell/commands/command_args.h"
#include "interfaces/session.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

// Logs which window was not found.
void LogNoWindow(const std::string& windowClass, const std::string& title) {
    // A blank class or title means it was not part of the search; with both blank the active
    // window was meant.
    const bool noClass = empty(windowClass.c_str());
    const bool noTitle = empty(title.c_str());
    if (noClass && noTitle)
        errplog(10001, "SendKey(): GetActiveWindow() -> 0");
    else if (noTitle)
        errplog(10001, "SendKey(): WinClassName '%s' not found", windowClass.c_str());
    else if (noClass)
        errplog(10001, "SendKey(): WinTitle '%s' not found", title.c_str());
    else
        errplog(10001, "SendKey(): WinClassName '%s' with WinTitle '%s' not found",
                windowClass.c_str(), title.c_str());
}

} // namespace

int SendKey_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* keys = skipspace(GetArguments(command, arguments));
    // This comes before the check for keys, so a command without arguments fails without a log
    // entry.
    if (!arguments)
        return -1;
    if (*keys == '\0') {
        errplog(10004, "%s: nothing to send", command);
        return -1;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const std::vector<std::string> words = shell::ArgumentWords(arguments, 3);
    const std::string& windowClass = shell::WordText(words, 0);
    const std::string& title = shell::WordText(words, 1);
    const std::string& modeWord = shell::WordText(words, 2);
    // A missing mode word is empty, so its first character is the terminator and the mode 0; "-1"
    // gives 0 as well. The cast is needed because isdigit is undefined for negative characters.
    const int mode = std::isdigit(static_cast<unsigned char>(modeWord.c_str()[0]))
                         ? bounded_atoi(modeWord.c_str())
                         : 0;
    // Class and title are quoted because they may be empty or hold blanks. The keys go last and
    // unquoted, exactly as they were written.
    const std::string argument = ClientQuoted(windowClass) + " " + ClientQuoted(title) + " " +
                                 std::to_string(mode) + " " + keys;
    if (session->UICommand(nullptr, nullptr, nullptr, "SENDKEY", argument.c_str()) == 0)
        return 0;
    LogNoWindow(windowClass, title);
    return 1;
}
