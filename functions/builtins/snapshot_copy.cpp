/*
 * Copies files by way of memory: the source or its tail is read into a string, the text of an ini
 * file is filtered, and the string replaces the target. The in-place variant shares the filter and
 * the writer but reads without a cap. In both, reading has ended before the target is opened for
 * writing.
 */
#include "functions/builtins/snapshot_copy.h"

#include "base/file_ops.h"
#include "functions/builtins/ini_password_filter.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <sys/stat.h>

namespace builtins {

namespace {

// The length test keeps the pointer from starting before the text; a path that is just ".ini"
// counts as an ini file.
bool IsIniFile(const std::string& path) {
    constexpr std::size_t kLength = 4;
    return path.size() >= kLength && strcasecmp(path.c_str() + path.size() - kLength, ".ini") == 0;
}

// The file's content, or its last cap bytes behind the marker when it is larger.
bool ReadCapped(const std::string& path, std::uintmax_t cap, std::string& content) {
    std::ifstream in(platform::os::DiskPath(path.c_str()), std::ios::binary);
    struct stat status {};
    // Opening a directory as a stream can succeed, so the file type is tested as well.
    if (!in || platform::os::FileStat(path.c_str(), status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > cap) {
        content = kSnapshotCutMarker;
        // With a size of 100 and a cap of 30, reading starts at offset 70.
        in.seekg(static_cast<std::streamoff>(size - cap));
        std::string tail(cap, '\0');
        in.read(tail.data(), static_cast<std::streamsize>(cap));
        // The file may have shrunk since its size was taken; the unread rest of the buffer is
        // dropped.
        tail.resize(static_cast<std::size_t>(in.gcount()));
        content += tail;
    } else {
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return !in.bad();
}

bool WriteWhole(const std::string& path, const std::string& content) {
    std::ofstream out(platform::os::DiskPath(path.c_str()), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushing here brings a write error still held back by buffering into the result.
    return static_cast<bool>(out.flush());
}

} // namespace

bool CopyCapped(const std::string& source, const std::string& target, std::uintmax_t cap) {
    std::string content;
    if (!ReadCapped(source, cap, content))
        return false;
    if (IsIniFile(source))
        content = RemoveIniPasswords(content);
    // A folder that cannot be made fails the write, which answers for it.
    (void)f_mkpath(target.c_str());
    return WriteWhole(target, content);
}

bool RemovePasswordsFromFile(const std::string& path) {
    std::ifstream in(platform::os::DiskPath(path.c_str()), std::ios::binary);
    if (!in)
        return false;
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    in.close();
    return WriteWhole(path, RemoveIniPasswords(content));
}

} // namespace builtins
