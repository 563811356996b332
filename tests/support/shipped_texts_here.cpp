#include "support/shipped_texts_here.h"

#include "base/shipped_texts.h"
#include "support/disk_names.h"

#include <filesystem>
#include <string>

namespace testsupport {

void CopyShippedTextsHere() {
    // The second folder of the shipped search path holds the dictionaries of the build.
    const std::string folders = base::ShippedUtexPathList();
    const std::size_t first = folders.find(';') + 1;
    std::filesystem::copy(DiskPathOf(folders.substr(first, folders.find(';', first) - first)), ".",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

} // namespace testsupport
