#include "script/path_dir.h"

#include <cstring>

char* pathdir(char* destination, const char* path) {
    if (path == nullptr) {
        destination[0] = '\0';
        return destination;
    }
    const size_t length = std::strlen(path);
    size_t keep = 0;
    for (size_t i = length; i > 0; --i) {
        const char c = path[i - 1];
        if (c == '\\' || c == '/' || c == ':') {
            keep = i;
            break;
        }
    }
    if (destination != path)
        std::memmove(destination, path, keep);
    destination[keep] = '\0';
    return destination;
}
