#include "support/folder_swap.h"

#include <filesystem>
#include <system_error>

namespace testsupport {

FolderSwap::FolderSwap(When when, const std::string& folder, const std::string& aside,
                       const std::string& target, const std::string& inside) {
    const std::string absoluteTarget = std::filesystem::absolute(target).string();
    auto swap = [this, folder, aside, absoluteTarget] {
        std::error_code error;
        std::filesystem::rename(folder, aside, error);
        if (!error)
            std::filesystem::create_directory_symlink(absoluteTarget, folder, error);
        m_swapped = !error;
    };
    if (when == When::OnceLookedAt)
        m_looks.emplace().CallAfterLookAt(folder, 1, std::move(swap));
    else
        m_removals.emplace().CallBeforeOf(folder + "/" + inside, 1, std::move(swap));
}

} // namespace testsupport
