#include "platform/os/mount_table.h"

#include "platform/os/disk_path.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace platform::os {

namespace {

std::mutex g_readerLock;
MountTableReader g_reader = nullptr; // g_readerLock

std::string ReadProcMountInfo() {
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// A field of the table with its "\ooo" escapes read.
std::string Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
            text += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = line.find(' ', start);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > start)
            fields.push_back(line.substr(start, stop - start));
        start = stop + 1;
    }
    return fields;
}

struct Mount {
    std::string root;
    std::string mountPoint;
    std::string type;
    std::string source;
};

// The mount of one line: id, parent, device, root, mount point, options, optional fields up to
// "-", then the type and the source.
std::optional<Mount> MountOfLine(std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    for (std::size_t i = 6; i + 2 < fields.size(); ++i) {
        if (fields[i] != "-")
            continue;
        return Mount{Unescaped(fields[3]), Unescaped(fields[4]), std::string(fields[i + 1]),
                     Unescaped(fields[i + 2])};
    }
    return std::nullopt;
}

// Whether the mount point holds the path; how much of the path it covers.
bool Holds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint.empty() || mountPoint[0] != '/')
        return false;
    if (mountPoint == "/")
        return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string WithoutTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// "//server/share" of a mount's source, or none for a kind or source of another form.
std::optional<std::string> ShareOfSource(const std::string& type, const std::string& source) {
    if (type == "cifs" || type == "smb3") {
        std::string share = source;
        for (char& c : share)
            if (c == '\\')
                c = '/';
        if (share.size() < 3 || share.compare(0, 2, "//") != 0 || share[2] == '/')
            return std::nullopt;
        return WithoutTrailingSlashes(share);
    }
    if (type == "nfs" || type == "nfs4") {
        // The server's name is the text before ":/", which holds no slash.
        const std::size_t colon = source.find(":/");
        if (colon == std::string::npos || colon == 0 || source.find('/') < colon)
            return std::nullopt;
        return WithoutTrailingSlashes("//" + source.substr(0, colon) + source.substr(colon + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> UniversalNameInMounts(const std::string& path,
                                                 std::string_view mountTable) {
    if (path.empty() || path[0] != '/')
        return std::nullopt;
    std::optional<Mount> best;
    std::size_t start = 0;
    while (start < mountTable.size()) {
        const std::size_t end = mountTable.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? mountTable.size() : end;
        std::optional<Mount> mount = MountOfLine(mountTable.substr(start, stop - start));
        start = stop + 1;
        if (!mount || !Holds(mount->mountPoint, path))
            continue;
        if (!best || mount->mountPoint.size() >= best->mountPoint.size())
            best = std::move(mount);
    }
    if (!best)
        return std::nullopt;
    std::optional<std::string> name = ShareOfSource(best->type, best->source);
    if (!name)
        return std::nullopt;
    if (best->root != "/")
        *name += WithoutTrailingSlashes(best->root);
    *name += best->mountPoint == "/" ? path : path.substr(best->mountPoint.size());
    return name;
}

std::string ReadMountTable() {
    MountTableReader reader = nullptr;
    {
        const std::lock_guard lock(g_readerLock);
        reader = g_reader;
    }
    return reader != nullptr ? reader() : ReadProcMountInfo();
}

void SetMountTableReader(MountTableReader reader) {
    const std::lock_guard lock(g_readerLock);
    g_reader = reader;
}

std::optional<std::string> UniversalName(const char* path) {
    return UniversalName(path, ReadMountTable());
}

std::optional<std::string> UniversalName(const char* path, const std::string& mounts) {
    if (path == nullptr)
        return std::nullopt;
    const std::string text = path;
    if (text.compare(0, 2, "//") == 0 || text.compare(0, 2, "\\\\") == 0)
        return text;
    char resolved[PATH_MAX];
    const std::string disk = DiskPath(path);
    if (disk.empty() || realpath(disk.c_str(), resolved) == nullptr)
        return std::nullopt;
    std::optional<std::string> name = UniversalNameInMounts(resolved, mounts);
    if (name)
        *name = SystemName(*name);
    return name;
}

} // namespace platform::os
