/*
 * Writes a set of SQL files into an existing SQLite database, in one transaction per call. Both
 * public functions hand a name prefix to the same helper, which opens a connection, runs the
 * matching files in the order SchemaFiles gives them and closes the connection. A failing file
 * undoes the whole set and reaches the caller as an exception.
 */
#include "tools/demo_configuration.h"

#include "platform/dbserver/case_functions.h"
#include "platform/dbserver/schema_files.h"
#include "platform/dbserver/server_error.h"

#include <sqlite3.h>

using namespace platform::dbserver;

namespace tools {

namespace {

constexpr const char kDemoFolder[] = "demo/";
constexpr const char kPluginsFolder[] = "plugins/";

void Execute(sqlite3* db, const std::string& sql, const std::string& what) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ServerError(ErrorKind::Other, what + ": " + sqlite3_errmsg(db));
}

// Runs the schema files of the folder ("demo/") in one transaction.
void ApplySchemaFolder(const std::string& database_file, const std::string& folder) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that must be released; closing a null one does
        // nothing.
        sqlite3_close(db);
        throw ServerError(ErrorKind::Other, "The database " + database_file + " cannot be opened.");
    }
    try {
        AttachCaseFunctions(db);
        sqlite3_busy_timeout(db, 5000);
        Execute(db, "BEGIN IMMEDIATE", "The demo configuration cannot be written");
        for (const SchemaFile& part : SchemaFiles()) {
            // The match is by name prefix. The files run inside the open transaction, so they must
            // hold no BEGIN or COMMIT of their own.
            if (part.name.compare(0, folder.size(), folder) == 0)
                Execute(db, part.sql, "The schema file " + part.name + " fails");
        }
        Execute(db, "COMMIT", "The demo configuration cannot be written");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace

void AddDemoConfiguration(const std::string& database_file) {
    ApplySchemaFolder(database_file, kDemoFolder);
}

void AddDemoPlugins(const std::string& database_file) {
    ApplySchemaFolder(database_file, kPluginsFolder);
}

} // namespace tools
