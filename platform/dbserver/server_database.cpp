#include "platform/dbserver/server_database.h"

#include "platform/dbserver/case_functions.h"
#include "platform/dbserver/schema_files.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_logins.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace platform::dbserver {

namespace {

void Execute(sqlite3* db, const std::string& sql, const std::string& what) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ServerError(ErrorKind::Other, what + ": " + sqlite3_errmsg(db));
}

void RemoveDatabaseFiles(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        unlink((file + suffix).c_str());
}

} // namespace

void CreateServerDatabase(const std::string& file, const std::string& login,
                          const std::string& password, const std::string& variant) {
    const std::vector<SchemaFile> schema = SchemaFiles();
    if (schema.empty())
        throw ServerError(ErrorKind::Other, "The database schema is not built into this library.");
    // Creating the empty file first refuses an existing one, even one made meanwhile.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ServerError(ErrorKind::Other,
                          "The database file " + file + " exists already or cannot be created.");
    close(fd);
    sqlite3* db = nullptr;
    try {
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw ServerError(ErrorKind::Other, "The new database cannot be opened.");
        AttachCaseFunctions(db);
        Execute(db, "PRAGMA journal_mode = WAL", "WAL mode cannot be set");
        Execute(db, "BEGIN IMMEDIATE", "The schema cannot be written");
        for (const SchemaFile& part : schema) {
            const size_t slash = part.name.find('/');
            if (slash == std::string::npos || part.name.compare(0, slash, variant) == 0)
                Execute(db, part.sql, "The schema file " + part.name + " fails");
        }
        SetLoginPassword(db, login, password);
        Execute(db, "COMMIT", "The schema cannot be written");
        if (sqlite3_close(db) != SQLITE_OK)
            throw ServerError(ErrorKind::Other, "The new database cannot be closed.");
    } catch (...) {
        sqlite3_close_v2(db);
        RemoveDatabaseFiles(file);
        throw;
    }
}

} // namespace platform::dbserver
