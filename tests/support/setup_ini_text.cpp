#include "support/setup_ini_text.h"

#include "support/temp_dir.h"

#include <filesystem>

namespace testsupport {

std::string IniTextNamingDatabase(const tools::DatabaseSetupResult& made,
                                  const std::string& server) {
    std::string ini = ReadFile(made.ini_file);
    const std::string folder =
        server.empty() ? std::filesystem::path(made.ini_file).parent_path().string() : server;
    const std::string relative = "Data Source=./";
    const std::size_t at = ini.find(relative);
    if (at == std::string::npos)
        return ini;
    const std::size_t after = at + relative.size();
    // "./" alone is the folder itself; "./VANTREL" a service in it.
    const bool alone = after >= ini.size() || ini[after] == ';' || ini[after] == '\n';
    ini.replace(at, relative.size(), "Data Source=" + folder + (alone ? "" : "/"));
    return ini;
}

} // namespace testsupport
