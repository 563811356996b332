#include "platform/os/path_case.h"

#include "platform/os/disk_path.h"
#include "platform/os/native_path.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

namespace platform::os {
namespace {

// Whether the entry of a path in the system's names (with "/") exists on disk as written.
bool Exists(const std::string& nativePath) {
    return access(DiskText(nativePath).c_str(), F_OK) == 0;
}

// The name of the directory's entry that equals name without regard to ASCII case, the first in
// name order, in the system's names; none when no entry does or the directory cannot be read.
// Compared on disk: ASCII letters are the same bytes in both encodings.
std::optional<std::string> EntryIgnoringCase(const std::string& directory,
                                             const std::string& name) {
    DIR* dir = opendir(directory.empty() ? "." : DiskText(directory).c_str());
    if (dir == nullptr)
        return std::nullopt;
    const std::string diskName = DiskText(name);
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, diskName.c_str()) == 0 && (!found || *found > entry->d_name))
            found = entry->d_name;
    }
    closedir(dir);
    if (found)
        return SystemName(*found);
    return found;
}

// The walk of both public functions: strict gives none for a part that names no entry.
std::optional<std::string> Walk(const std::string& path, bool strict, bool lastAsWritten) {
    // written: the path so far as the caller wrote it, native: the same with "/".
    std::string written;
    std::string native;
    bool lost = false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
        std::string part = path.substr(start, end - start);
        const bool keep = lost || part.empty() || part == "." || part == ".." ||
                          (lastAsWritten && end == path.size());
        if (!keep && !Exists(native + part)) {
            if (std::optional<std::string> entry = EntryIgnoringCase(native, part))
                part = std::move(*entry);
            else if (strict)
                return std::nullopt;
            else
                lost = true;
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

} // namespace

std::optional<std::string> FindPathIgnoringCase(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    if (Exists(NativePath(path.c_str())))
        return path;
    return Walk(path, true, false);
}

std::string FindPathAsFarAsItGoes(const std::string& path, bool lastAsWritten) {
    if (path.empty() || (!lastAsWritten && Exists(NativePath(path.c_str()))))
        return path;
    return *Walk(path, false, lastAsWritten);
}

} // namespace platform::os
