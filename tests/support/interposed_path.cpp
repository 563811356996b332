#include "support/interposed_path.h"

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

std::filesystem::path AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::filesystem::path(path) : absolute.lexically_normal();
}

std::string PathBelow(int folder, const char* name) {
    if (folder == AT_FDCWD || name[0] == '/')
        return name;
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) + "/" + name : name;
}

} // namespace testsupport
