/*
 * Takes the command's argument, strips its quotes and hands the name to the base library, whose
 * result goes back unchanged.
 */
#include "functions/shell/commands/kill_process_by_name_shell_func.h"

#include "base/process_tools.h"
#include "base/text_scan.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kNoName = -10;

} // namespace

int KillProcessByName_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    if (!arguments)
        return kNoName;
    // unquote gets a mutable pointer, so it works on a terminated copy.
    std::vector<char> program(arguments->begin(), arguments->end());
    program.push_back('\0');
    return kill_process_by_name(unquote(program.data()));
}
