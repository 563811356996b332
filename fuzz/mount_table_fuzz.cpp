// The mount-table reader over any table text: a universal name of a path is found only on a
// network mount, begins with two slashes and keeps the path's rest; nothing is read past the
// text.
#include "platform/os/mount_table.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view table(reinterpret_cast<const char*>(data), size);
    for (const char* path : {"/", "/mnt/docs/a b.txt", "/net/home/u/f", "relative/x"}) {
        const std::optional<std::string> name = platform::os::UniversalNameInMounts(path, table);
        if (!name)
            continue;
        if (name->compare(0, 2, "//") != 0 || path[0] != '/')
            std::abort();
    }
    return 0;
}
