#include "functions/shell/commands/transfer_shell_funcs.h"

#include "base/error_log.h"
#include "base/ext_file_ops.h"
#include "base/file_access.h"
#include "base/file_ops.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "base/wild_file_ops.h"
#include "functions/shell/commands/command_args.h"

#include <optional>
#include <string>

namespace {

// Flag 1: an existing target is kept.
constexpr int kKeepTarget = 1;
// Flags from 2 on: a failure is logged.
constexpr int kLogFailure = 2;

const char* Shown(const char* word) {
    return word != nullptr ? word : "(null)";
}

} // namespace

TransferShellFunc::TransferShellFunc(CShellFuncList* list, const char* name, int code, Kind kind,
                                     Routine routine)
    : CShellFunc(list, name, true), m_code(code), m_kind(kind), m_routine(routine) {}

int TransferShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    if (!arguments) {
        errplog(m_code, "___Shell: \"%s(...\" missing ')' or missing arguments", GetName());
        return -1;
    }
    const std::vector<std::string> words = shell::ArgumentWords(arguments);
    const char* source = shell::WordAt(words, 0);
    const char* target = shell::WordAt(words, 1);
    if (empty(source) || empty(target)) {
        errplog(m_code, "%s(\"%s\" \"%s\")", GetName(), Shown(source), Shown(target));
        return -1;
    }
    int flags = 0;
    if (m_kind == Kind::kFlags && words.size() > 2)
        flags = bounded_atoi(words[2].c_str());
    if (flags & kKeepTarget) {
        if (f_access(target, 0) == 0)
            return 0;
        flags &= ~kKeepTarget;
    }
    const int result = m_routine(source, target);
    const bool logged = m_kind == Kind::kLogged || (m_kind == Kind::kFlags && flags >= kLogFailure);
    if (result != 0 && logged)
        errplog(m_code, "%s(\"%s\" \"%s\") -> %d", GetName(), source, target, result);
    return result;
}

cp_ShellFunc::cp_ShellFunc(CShellFuncList* list)
    : TransferShellFunc(list, "cp", 4715, Kind::kFlags, f_copy) {}

cpext_ShellFunc::cpext_ShellFunc(CShellFuncList* list)
    : TransferShellFunc(list, "cpext", 4716, Kind::kLogged, f_xcopy) {}

cpwild_ShellFunc::cpwild_ShellFunc(CShellFuncList* list)
    : TransferShellFunc(list, "cpwild", 4717, Kind::kLogged, cpwild) {}

mv_ShellFunc::mv_ShellFunc(CShellFuncList* list)
    : TransferShellFunc(list, "mv", 4718, Kind::kFlags, f_move) {}

mvext_ShellFunc::mvext_ShellFunc(CShellFuncList* list)
    : TransferShellFunc(list, "mvext", 4719, Kind::kQuiet, f_mvext) {}

mvwild_ShellFunc::mvwild_ShellFunc(CShellFuncList* list)
    : TransferShellFunc(list, "mvwild", 4720, Kind::kQuiet, mvwild) {}
