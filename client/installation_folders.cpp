#include "client/installation_folders.h"

#include "client/exit_status.h"
#include "tools/system_names.h"

#include <filesystem>
#include <optional>

int CheckInstallationFolders(const std::string& moduleFile) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string folders[] = {
        fs::read_symlink("/proc/self/exe", error).parent_path().string(),
        fs::path(moduleFile).parent_path().string(),
        fs::current_path(error).string(),
    };
    for (const std::string& folder : folders) {
        if (const std::optional<std::string> reason = tools::UnnameableReason(folder))
            return Fail(kExitUnnamedFolder, *reason + "; nothing is done");
    }
    return kExitDone;
}
