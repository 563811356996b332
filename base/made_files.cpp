#include "base/made_files.h"

#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/native_path.h"

#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace base {
namespace {

// The file's identity (device and inode) as a key.
std::string KeyOf(const struct stat& status) {
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

thread_local int t_depth = 0;
// The names (in the file system's form) the files were made under, by their identity.
thread_local std::unordered_multimap<std::string, std::string> t_made;

// The last part of the name as written, in the file system's form.
std::string WrittenName(const char* name) {
    const std::string written = platform::os::WrittenDiskPath(name);
    return platform::os::FileNamePart(written.c_str());
}

} // namespace

MadeFilesScope::MadeFilesScope() {
    ++t_depth;
}

MadeFilesScope::~MadeFilesScope() {
    if (--t_depth == 0)
        t_made.clear();
}

void NoteMadeFile(const char* name) {
    struct stat status {};
    if (t_depth == 0 || platform::os::FileStat(name, status) != 0)
        return;
    t_made.emplace(KeyOf(status), WrittenName(name));
}

bool MadeUnderAnotherName(const char* name) {
    struct stat status {};
    if (t_made.empty() || platform::os::FileStat(name, status) != 0)
        return false;
    const auto [first, end] = t_made.equal_range(KeyOf(status));
    if (first == end)
        return false;
    const std::string written = WrittenName(name);
    for (auto file = first; file != end; ++file) {
        // Made, or moved, under this very name: the name is the file's own.
        if (file->second == written)
            return false;
    }
    return true;
}

} // namespace base
