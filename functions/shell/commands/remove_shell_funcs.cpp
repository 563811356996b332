/*
 * Each command turns its argument text into a path or pattern and hands it to one delete function
 * of the platform or base library. The first three take the whole argument as one path through
 * PathArgument; rm_old splits its argument into words, because the days come before the pattern.
 */
#include "functions/shell/commands/remove_shell_funcs.h"

#include "base/ext_file_ops.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "base/wild_file_ops.h"
#include "functions/shell/commands/command_args.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

std::string PathArgument(const CShellFunc& command, const char* text) {
    std::optional<std::string> arguments;
    command.GetArguments(text, arguments);
    return shell::ArgumentPath(arguments);
}

} // namespace

int rm_ShellFunc::Execute(const char* command) {
    const std::string path = PathArgument(*this, command);
    // A blank path is refused here, before it is converted and reaches the delete call.
    if (empty(path.c_str()))
        return -1;
    // remove() deletes a directory only when it is empty, and a link as the link itself.
    return platform::os::RemoveFile(platform::os::NativePath(path.c_str()).c_str()) == 0 ? 0 : -1;
}

int rmext_ShellFunc::Execute(const char* command) {
    return f_xdele(PathArgument(*this, command).c_str());
}

int rmwild_ShellFunc::Execute(const char* command) {
    return rmwild(PathArgument(*this, command).c_str());
}

int rm_old_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    const std::vector<std::string> words = shell::ArgumentWords(arguments);
    const char* days = shell::WordAt(words, 0);
    const char* pattern = shell::WordAt(words, 1);
    if (empty(days) || empty(pattern))
        return -2;
    const std::string path = pattern;
    const std::size_t cut = path.find_last_of("\\/:");
    std::string directory = ".";
    if (cut == 0)
        directory = "\\";
    else if (cut != std::string::npos)
        directory = path.substr(0, cut);
    const std::string files = cut == std::string::npos ? path : path.substr(cut + 1);
    return f_rmold(directory.c_str(), files.c_str(), bounded_atoi(days));
}
