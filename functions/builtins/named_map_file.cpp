// Writing every named map of a registry into an ini file.
#include "functions/builtins/named_map_file.h"

#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/ini_file.h"
#include "functions/builtins/named_map.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <unistd.h>

int WriteNamedMapsFile(const NamedMap& maps, const char* path) {
    constexpr int kFailed = -1;
    const auto failed = [path] {
        errplog(11000, "___Map(dumpAll) file %s cannot be written", path);
        return kFailed;
    };
    if (f_mkpath(path) != 0)
        return failed();
    // An old file goes; a folder of that name stays, and the write fails.
    platform::os::UnlinkFile(platform::os::NativePath(path).c_str());
    IniFile ini(path);
    for (const auto& [name, entries] : maps.Maps()) {
        if (name.empty())
            continue;
        for (const auto& [key, value] : entries) {
            // The ini library logs an entry it cannot hold; the others are still written.
            if (!key.empty())
                ini.Set(name.c_str(), key.c_str(), value.c_str());
        }
    }
    if (ini.Save() != 0)
        return failed();
    return 0;
}
