#include "base/path_text.h"
#include "base/text_scan.h"

#include <cstring>

namespace {

bool is_all_digits(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

char* basename_ptr(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            name = p + 1;
        }
    }
    return const_cast<char*>(name);
}

char* file_ext(const char* path) {
    char* name = basename_ptr(path);
    if (name == nullptr) {
        return nullptr;
    }
    const int dots = strcnt(".", name);
    if (dots == 0) {
        return name + strlen(name);
    }
    char* behind_last = strrchr(name, '.') + 1;
    // Numbered versions such as drawing.dwg.3 keep the number with the extension.
    if (dots == 2 && is_all_digits(behind_last)) {
        return strchr(name, '.') + 1;
    }
    return behind_last;
}

char* strip_ext(char* dst, const char* src) {
    if (dst == nullptr || src == nullptr) {
        return dst;
    }
    if (dst != src) {
        memmove(dst, src, strlen(src) + 1);
    }
    char* ext = file_ext(dst);
    if (ext != dst && *ext != '\0' && ext[-1] == '.') {
        ext[-1] = '\0';
    }
    return dst;
}
