#include "base/file_access.h"

#include <cerrno>
#include <unistd.h>

int f_access(const char* path, int mode) {
    static const int kAccessCodes[] = {F_OK, R_OK, W_OK, R_OK | W_OK};
    if (!path || mode < 0 || mode > 3) {
        errno = EINVAL;
        return -1;
    }
    return access(path, kAccessCodes[mode]) == 0 ? 0 : -1;
}
