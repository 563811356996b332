#include "support/kept_database.h"

#include "platform/dbserver/installation_identity.h"

#include <filesystem>
#include <sqlite3.h>

namespace testsupport {

namespace {

// Replaces the files of to (the file, -wal and -shm) with copies of those of from; where from has
// no such file, to is left without it.
void CopyDatabaseFiles(const std::string& from, const std::string& to) {
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(to + suffix);
        if (std::filesystem::exists(from + suffix))
            std::filesystem::copy_file(from + suffix, to + suffix);
    }
}

} // namespace

void KeepDatabaseFiles(const std::string& database, const std::string& kept) {
    CopyDatabaseFiles(database, kept);
}

void RestoreDatabaseFiles(const std::string& database, const std::string& kept) {
    CopyDatabaseFiles(kept, database);
    // The restored file is a new one: it stays its installation's own, no copy of it.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        platform::dbserver::ReadKeptInstallation(db).kept) {
        const std::string update = "UPDATE VTL_INSTALLATION SET FILE_IDENTITY = '" +
                                   platform::dbserver::DatabaseFileIdentity(database) + "'";
        sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

} // namespace testsupport
