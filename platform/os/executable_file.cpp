#include "platform/os/executable_file.h"

#include "platform/os/disk_files.h"

#include <sys/stat.h>

namespace platform::os {

bool IsExecutableFile(const char* path) {
    struct stat status {};
    return path != nullptr && FileStat(path, status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

} // namespace platform::os
