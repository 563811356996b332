#include "platform/vtlzip/library/disk_names.h"

#include "platform/com/code_page.h"
#include "platform/os/disk_path.h"
#include "platform/vtlzip/library/failure_reason.h"
#include "platform/vtlzip/vtlzip.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace vtlzip {

namespace {

// Replaces the name with its form on disk: kDone, or kBadArguments with the reason.
int OnDisk(std::string& name) {
    std::string found = platform::os::DiskPath(name.c_str());
    if (!found.empty()) {
        name = std::move(found);
        return kDone;
    }
    const int error = errno;
    const std::string written = platform::com::AnsiToUtf8(name);
    if (error == EILSEQ)
        return Failed(kBadArguments,
                      "a name with a character outside the system's code page: " + written);
    return Failed(kBadArguments, "a name that names nothing on disk: " + written + " (" +
                                     std::strerror(error) + ")");
}

} // namespace

int ZipNamesOnDisk(ZipArguments& arguments) {
    if (const int result = OnDisk(arguments.archive); result != kDone)
        return result;
    if (!arguments.prefix.empty())
        if (const int result = OnDisk(arguments.prefix); result != kDone)
            return result;
    for (std::string& file : arguments.files)
        if (const int result = OnDisk(file); result != kDone)
            return result;
    return kDone;
}

int UnzipNamesOnDisk(UnzipArguments& arguments) {
    if (const int result = OnDisk(arguments.archive); result != kDone)
        return result;
    return OnDisk(arguments.folder);
}

} // namespace vtlzip
