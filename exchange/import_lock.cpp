// The named lock of one package's import in one database.
#include "exchange/import_lock.h"

#include "base/ansi_case.h"
#include "database/database_access_item.h"
#include "interfaces/session.h"
#include "platform/dbserver/database_location.h"
#include "platform/dbserver/server_error.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// The database as one text for every session that reaches it: its file's full path where it
// can be found, else the server and database names.
std::string DatabaseIdentity(ISession& session) {
    CDatabaseAccessItem& access = session.GetDatabaseAccessItem();
    const std::string names = access.GetServerName() + "\n" + access.GetDatabaseName();
    try {
        const auto location =
            platform::dbserver::LocateDatabase(access.GetServerName(), access.GetDatabaseName());
        std::error_code error;
        const auto file = std::filesystem::weakly_canonical(location.file, error);
        return error ? names : file.string();
    } catch (const platform::dbserver::ServerError&) {
        return names;
    }
}

// The lock of that kind ("import", "elements") of the staging table in the session's database.
std::unique_ptr<platform::os::NamedMutex> Lock(const char* kind, ISession& session,
                                               const std::string& stagingTable) {
    std::string table = stagingTable;
    base::ansi_upper(table);
    char database[32];
    std::snprintf(database, sizeof database, "%zx",
                  std::hash<std::string>{}(DatabaseIdentity(session)));
    platform::os::NamedMutex::Created how = platform::os::NamedMutex::Created::kFailed;
    return platform::os::NamedMutex::Create(
        std::string(kind) + "-" + std::string(database) + "-" + table, how);
}

} // namespace

std::unique_ptr<platform::os::NamedMutex> LockPackageImport(ISession& session,
                                                            const std::string& stagingTable) {
    return Lock("import", session, stagingTable);
}

std::unique_ptr<platform::os::NamedMutex> LockElementImport(ISession& session,
                                                            const std::string& stagingTable) {
    return Lock("elements", session, stagingTable);
}
