#include "base/file_access.h"

#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <cerrno>
#include <unistd.h>

int f_access(const char* path, int mode) {
    static const int kAccessCodes[] = {F_OK, R_OK, W_OK, R_OK | W_OK};
    if (!path || mode < 0 || mode > 3) {
        errno = EINVAL;
        return -1;
    }
    return platform::os::FileAccess(platform::os::NativePath(path).c_str(), kAccessCodes[mode]) == 0
               ? 0
               : -1;
}
