#include "platform/os/path_case.h"

#include "platform/os/native_path.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

namespace platform::os {
namespace {

bool Exists(const std::string& nativePath) {
    return access(nativePath.c_str(), F_OK) == 0;
}

// The name of the directory's entry that equals name without regard to ASCII case, the first in
// name order; none when no entry does or the directory cannot be read.
std::optional<std::string> EntryIgnoringCase(const std::string& directory,
                                             const std::string& name) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr)
        return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0 && (!found || *found > entry->d_name))
            found = entry->d_name;
    }
    closedir(dir);
    return found;
}

} // namespace

std::optional<std::string> FindPathIgnoringCase(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    if (Exists(NativePath(path.c_str())))
        return path;
    // written: the path so far as the caller wrote it, native: the same on disk with "/".
    std::string written;
    std::string native;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != "." && part != ".." && !Exists(native + part)) {
            std::optional<std::string> entry = EntryIgnoringCase(native, part);
            if (!entry)
                return std::nullopt;
            part = std::move(*entry);
        }
        written += part;
        native += part;
        if (end == path.size())
            break;
        written += path[end];
        native += '/';
        start = end + 1;
    }
    return written;
}

} // namespace platform::os
