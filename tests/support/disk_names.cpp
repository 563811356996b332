/*
 * Converts names between the system's form and the disk's through the platform functions, and
 * finds the folders of the test program and of the system's module.
 */
#include "support/disk_names.h"

#include "platform/os/disk_path.h"
#include "platform/os/own_module.h"

namespace testsupport {

std::filesystem::path DiskPathOf(const std::string& systemName) {
    return platform::os::DiskPath(systemName.c_str());
}

std::string SystemNameOf(const std::filesystem::path& diskPath) {
    return platform::os::SystemName(diskPath.string());
}

std::filesystem::path ProgramFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path ModuleFolder() {
    // The module's file comes as a system name and must be converted before its folder is taken.
    return DiskPathOf(platform::os::OwnModuleFile()).parent_path();
}

} // namespace testsupport
