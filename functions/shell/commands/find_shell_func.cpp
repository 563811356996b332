/*
 * Parses the command, opens the file and runs its lines through the functions of find_lines.h,
 * writing each storable match to the session's environment. Arguments and session are checked
 * before the file is opened, and the count variable is reset only after that, so a failed call
 * leaves the environment as it was.
 */
#include "functions/shell/commands/find_shell_func.h"

#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"
#include "functions/shell/commands/find_lines.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr int kLogCode = 3559;

// Whether the environment's statements read the prefix with a number behind it as one name.
bool IsVariablePrefix(const char* prefix) {
    // An empty prefix would pass this test; Execute has already refused a blank one. A digit is
    // accepted in the first place too.
    for (const char* p = prefix; *p != '\0'; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

void SetCount(QELENV& environment, const char* prefix, int count) {
    // For the prefix "hit" and three matches this runs the statement "hit0=3".
    environment.exec(base::FormatTextF("%s%d=%d", prefix, 0, count).c_str());
}

} // namespace

int find_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* lineTemplate = shell::TextAfterArguments(GetArguments(command, arguments));
    const std::vector<std::string> words = shell::ArgumentWords(arguments);
    const char* file = shell::WordAt(words, 0);
    const char* pattern = shell::WordAt(words, 1);
    const char* prefix = shell::WordAt(words, 2);
    const int mode = bounded_atoi(shell::WordAt(words, 3));
    if (empty(pattern)) {
        errplog(kLogCode, "Shell: find() kein Muster angegeben");
        return -1;
    }
    if (empty(prefix)) {
        errplog(kLogCode, "Shell: find() kein Symbol Prefix angegeben");
        return -1;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    std::FILE* stream = shell::OpenFile(file, "rb");
    if (stream == nullptr) {
        errplog_errno(kLogCode, file);
        return -1;
    }
    QELENV& environment = session->GetEnvironment();
    SetCount(environment, prefix, 0);
    // A prefix with other characters still gets its count statements and the matches are still
    // counted; only the lines are not stored.
    const bool storeLines = IsVariablePrefix(prefix);
    int count = 0;
    std::string line;
    // Nothing returns between here and fclose. An early exit added to this loop has to close the
    // stream itself.
    while (shell::ReadFindLine(stream, line)) {
        if (!shell::FindLineMatches(line.c_str(), pattern, mode))
            continue;
        // Counts pieces, not lines: a line longer than kFindPieceLength is tested once for each
        // piece and can count more than once.
        ++count;
        if (!storeLines)
            continue;
        // Put, not a statement: the line's text is stored as it stands, never expanded.
        const std::string name = prefix + std::to_string(count);
        const std::string assignment =
            name + "=" + shell::FindLineValue(line.c_str(), lineTemplate);
        // The length of the name goes along with the text, 4 for "hit3=...", so an "=" within the
        // line's value does not matter for where the name ends.
        environment.put(assignment.c_str(), static_cast<int>(name.size()));
    }
    std::fclose(stream);
    SetCount(environment, prefix, count);
    return count;
}
