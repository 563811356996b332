#include "support/oem_module_copy.h"

#include <filesystem>

namespace testsupport {

std::string PlaceOemModule(const std::string& folder, OemModule module) {
    namespace fs = std::filesystem;
    const fs::path built =
        fs::read_symlink("/proc/self/exe").parent_path() /
        (module == OemModule::kWithId ? "oem_test_module.so" : "oem_test_module_without_id.so");
    fs::create_directories(folder);
    const fs::path placed = fs::absolute(fs::path(folder) / "OEMVANTREL.so");
    fs::copy_file(built, placed, fs::copy_options::overwrite_existing);
    return placed.string();
}

} // namespace testsupport
