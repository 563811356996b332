#include "support/registered_functions.h"

#include "functions/builtins/internal_public_func.h"
#include "functions/shell/shell_func_list.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <sstream>

namespace testsupport {

std::vector<std::string> RegisteredFunctions() {
    std::vector<std::string> names;
    CInternalPublicFunc list(nullptr);
    list.CollectNames(names);
    return names;
}

std::vector<std::string> RegisteredShellCommands() {
    const CShellFuncList list(nullptr);
    const TempDir dir;
    const std::string dump = (std::filesystem::path(dir.path()) / "shell.txt").string();
    std::vector<std::string> names;
    if (list.DumpToFile(dump.c_str()) != 0)
        return names;
    std::istringstream lines(ReadFile(dump));
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(0, line.find_first_of("( "));
        if (!name.empty() && line != "List of ___Shell - Functions")
            names.push_back(name);
    }
    return names;
}

} // namespace testsupport
