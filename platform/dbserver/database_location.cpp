/*
 * Resolves a Data Source and a catalog to the path of a database file, by file name first, then by
 * folder. Names that become part of a path pass CheckName before they are joined to it. The file
 * need not exist, and the database field is left empty here.
 */
#include "platform/dbserver/database_location.h"

#include "platform/dbserver/server_error.h"

#include <cstdlib>
#include <filesystem>
#include <strings.h>

namespace platform::dbserver {

namespace {

namespace fs = std::filesystem;

bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// A catalog or server name must stay a name: it may not climb out of its folder.
void CheckName(const std::string& name, const char* what) {
    // The whole name is compared with the dots, so "a..b" passes. A NUL would end the path early
    // where it is used as a C string.
    if (name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw ServerError(ErrorKind::NoDatabase,
                          std::string("The ") + what + " name '" + name + "' is not a valid name.");
}

DatabaseLocation FileInFolder(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // The exact name wins over one in other case and spares the folder scan.
    if (fs::exists(folder / name, ec))
        return DatabaseLocation{folder.string(), (folder / name).string(), std::string()};
    // The error code keeps a missing or unreadable folder from throwing: the loop just ends. Among
    // several names differing in case, the first the iterator yields is taken.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (strcasecmp(entry.c_str(), name.c_str()) == 0)
            return DatabaseLocation{folder.string(), it->path().string(), std::string(), false};
    }
    return DatabaseLocation{folder.string(), (folder / name).string(), std::string()};
}

} // namespace

DatabaseLocation LocateDatabase(const std::string& data_source, const std::string& catalog) {
    std::error_code ec;
    if (!data_source.empty() &&
        (EndsWithNoCase(data_source, ".db") || fs::is_regular_file(data_source, ec)))
        return DatabaseLocation{std::string(), data_source, std::string()};
    fs::path folder;
    if (data_source.find('/') != std::string::npos) {
        folder = data_source;
    } else {
        const char* root = std::getenv("VANTREL_DATABASE_ROOT");
        // A variable set to an empty text counts as unset.
        folder = root && *root ? fs::path(root) : fs::path(".");
        if (!data_source.empty()) {
            CheckName(data_source, "server");
            folder /= data_source;
        }
    }
    const std::string name = catalog.empty() ? std::string("master") : catalog;
    CheckName(name, "database");
    return FileInFolder(folder, name + ".db");
}

} // namespace platform::dbserver
