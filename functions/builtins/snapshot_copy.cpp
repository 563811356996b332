#include "functions/builtins/snapshot_copy.h"

#include "base/file_ops.h"
#include "functions/builtins/ini_password_filter.h"
#include "platform/os/disk_path.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <system_error>

namespace builtins {

namespace {

namespace fs = std::filesystem;

bool IsIniFile(const std::string& path) {
    constexpr std::size_t kLength = 4;
    return path.size() >= kLength && strcasecmp(path.c_str() + path.size() - kLength, ".ini") == 0;
}

// The file's content, or its last cap bytes behind the marker when it is larger.
bool ReadCapped(const std::string& path, std::uintmax_t cap, std::string& content) {
    const std::string disk = platform::os::DiskPath(path.c_str());
    std::ifstream in(disk, std::ios::binary);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(disk, error);
    if (!in || error)
        return false;
    if (size > cap) {
        content = kSnapshotCutMarker;
        in.seekg(static_cast<std::streamoff>(size - cap));
        std::string tail(cap, '\0');
        in.read(tail.data(), static_cast<std::streamsize>(cap));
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
    return static_cast<bool>(out.flush());
}

} // namespace

bool CopyCapped(const std::string& source, const std::string& target, std::uintmax_t cap) {
    std::string content;
    if (!ReadCapped(source, cap, content))
        return false;
    if (IsIniFile(source))
        content = RemoveIniPasswords(content);
    f_mkpath(target.c_str());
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
