#include "functions/shell/commands/directory_shell_funcs.h"

#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"
#include "platform/os/tree_removal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kLogCode = 4720;

// Removes everything in the directory, then the directory: 0 or -1. What cannot be removed is
// logged and stays, an entry whose name the system cannot name (its form holds "?") with that
// reason, and an entry that changed while it was removed with that one; the folders above it
// then stay too. Nothing is followed out of the tree (tree_removal.h).
int RemoveTree(const std::string& directory) {
    platform::os::TreeRemoval how;
    how.keepUnnamed = true;
    bool told = false;
    how.stays = [&told](const std::string& path, int error) {
        told = true;
        const char* reason = error == EILSEQ   ? "the system cannot name it (a character outside "
                                                 "code page 1252, \"?\" or \"\\\")"
                             : error == ESTALE ? "it changed while the tree was removed"
                                               : std::strerror(error);
        errplog(kLogCode, "rmdir(-s ...): \"%s\" not removed: %s", path.c_str(), reason);
    };
    if (platform::os::RemoveFolderAndEntries(directory.c_str(), how) == 0)
        return 0;
    // The directory was replaced by a link or a file since it was judged: nothing went.
    if (!told)
        errplog(kLogCode, "rmdir(-s ...): \"%s\" not removed: %s", directory.c_str(),
                std::strerror(errno));
    return -1;
}

// Whether the path goes through "..", or ends in ".": a tree named so is not the folder its
// name shows ("t/sub/.." is "t", "t/." empties "t" and then cannot remove it). A "." inside
// ("./t") names the same folder and is taken.
bool HasDotParts(const std::string& path) {
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (part == ".." || (part == "." && end == path.size()))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

int rmdir_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    if (!arguments)
        return -1;
    std::string name = *arguments;
    const bool tree = name.size() > 2 && name.compare(0, 2, "-s") == 0 &&
                      std::strchr(" \t\n\v\f\r", name[2]) != nullptr;
    if (tree)
        name = std::string(skipspace(name.c_str() + 2));
    name = std::string(unquote(name.data()));
    if (empty(name.c_str()))
        return -1;
    std::string directory = platform::os::NativePath(name.c_str());
    // "link/" would name the directory a link points to: the link itself is examined.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    // A tree named through ".." or ending in "." is refused before anything of it goes.
    if (tree && HasDotParts(directory)) {
        errplog(kLogCode,
                "rmdir(-s ...): \"%s\" not removed: a path through \"..\" or ending in \".\"",
                directory.c_str());
        return -1;
    }
    struct stat status {};
    if (platform::os::FileStat(directory.c_str(), status, false) != 0 || !S_ISDIR(status.st_mode))
        return 2;
    if (tree)
        return RemoveTree(directory);
    return platform::os::RemoveDirectory(directory.c_str()) == 0 ? 0 : -1;
}

int md_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    if (!arguments)
        return -1;
    std::string path = *arguments;
    path = std::string(unquote(path.data()));
    if (empty(path.c_str()))
        return 0;
    const int result = f_mkpath(path.c_str());
    if (result != 0)
        errplog(4720, "%s(%s) -> %d", GetName(), path.c_str(), result);
    return result;
}
