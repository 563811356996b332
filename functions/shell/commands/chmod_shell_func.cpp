#include "functions/shell/commands/chmod_shell_func.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <cerrno>
#include <optional>
#include <string>
#include <strings.h>
#include <sys/stat.h>

int chmod_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    const std::vector<std::string> words = shell::ArgumentWords(arguments);
    const char* change = shell::WordAt(words, 0);
    const bool readOnly = change != nullptr && strncasecmp(change, "-w", 2) == 0;
    if (!readOnly && (change == nullptr || strncasecmp(change, "+w", 2) != 0)) {
        errplog(10004, "chmod(%s ...): only -w and +w supported", change ? change : "(null)");
        return -1;
    }
    const char* file = shell::WordAt(words, 1);
    if (empty(file)) {
        errplog(10004, "chmod(): Error: filename empty");
        return -1;
    }
    const std::string path = platform::os::NativePath(file);
    struct stat status {};
    if (platform::os::FileStat(path.c_str(), status) != 0)
        return errno;
    const mode_t mode = readOnly ? status.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                 : status.st_mode | S_IRUSR | S_IWUSR;
    return platform::os::ChangeMode(path.c_str(), mode & 07777) == 0 ? 0 : errno;
}
