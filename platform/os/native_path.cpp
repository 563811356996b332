#include "platform/os/native_path.h"

namespace platform::os {

bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    for (char& c : native) {
        if (c == '\\')
            c = '/';
    }
    return native;
}

const char* FileNamePart(const char* path) {
    if (!path)
        return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (IsPathSeparator(*p))
            name = p + 1;
    }
    return name;
}

} // namespace platform::os
