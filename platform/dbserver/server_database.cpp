/*
 * Builds a new database file completely or leaves none: CreateServerDatabase claims the file name,
 * opens the file with SQLite, switches it to WAL and writes schema, datetime triggers and login
 * password in a single transaction. Execute turns a failing SQL text into a ServerError, and
 * whatever is thrown once the file is claimed ends in the one catch block, which closes the handle
 * and removes the files. The triggers are derived from the tables just made, so that step must
 * follow the schema.
 */
#include "platform/dbserver/server_database.h"

#include "platform/dbserver/case_functions.h"
#include "platform/dbserver/column_fit.h"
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

// The log, shared-memory and journal files that SQLite may put beside the database go too. For a
// name that does not exist unlink just fails, which is ignored, so this works at whichever step
// the creation stopped.
void RemoveDatabaseFiles(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        unlink((file + suffix).c_str());
}

// The datetime triggers of every DATETIME and SMALLDATETIME column of the tables made so far:
// under MS SQL the shared tables keep a time as the server's columns do. (Oracle's dates are
// another type, with a range of their own.)
std::string DateTimeTriggersOfTables(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT m.name, c.name, upper(c.type) = 'SMALLDATETIME' FROM "
                           "sqlite_schema AS m, pragma_table_info(m.name) AS c WHERE m.type = "
                           "'table' AND upper(c.type) IN ('DATETIME', 'SMALLDATETIME')",
                           -1, &stmt, nullptr) != SQLITE_OK)
        throw ServerError(ErrorKind::Other,
                          std::string("The schema cannot be read: ") + sqlite3_errmsg(db));
    // Quotes a name as an SQL identifier, with inner quotes doubled: a"b becomes "a""b".
    auto quoted = [&](int column) {
        std::string name = "\"";
        for (const unsigned char* c = sqlite3_column_text(stmt, column); c && *c; ++c)
            name += *c == '"' ? std::string("\"\"") : std::string(1, static_cast<char>(*c));
        return name + "\"";
    };
    std::string triggers;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        triggers += DateTimeTriggers(quoted(0), quoted(1), sqlite3_column_int(stmt, 2) != 0);
    // A list cut short would leave columns without their rules.
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw ServerError(ErrorKind::Other, "The schema cannot be read: " + message);
    return triggers;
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
        // Oracle's installations order case-blind texts by code points, MS SQL's by letters.
        AttachCaseFunctions(db, variant == "oracle" ? CaseBlindOrder::CodePoints
                                                    : CaseBlindOrder::Letters);
        // SQLite cannot change into WAL inside a transaction, so this comes before BEGIN.
        Execute(db, "PRAGMA journal_mode = WAL", "WAL mode cannot be set");
        Execute(db, "BEGIN IMMEDIATE", "The schema cannot be written");
        for (const SchemaFile& part : schema) {
            // A name without a slash is common to the variants. "oracle/x" has its slash at 6, and
            // those first six characters must equal the whole of variant, so an empty variant
            // skips it.
            const size_t slash = part.name.find('/');
            if (slash == std::string::npos || part.name.compare(0, slash, variant) == 0)
                Execute(db, part.sql, "The schema file " + part.name + " fails");
        }
        if (variant.empty())
            Execute(db, DateTimeTriggersOfTables(db), "The schema's datetime rules fail");
        SetLoginPassword(db, login, password);
        Execute(db, "COMMIT", "The schema cannot be written");
        if (sqlite3_close(db) != SQLITE_OK)
            throw ServerError(ErrorKind::Other, "The new database cannot be closed.");
    } catch (...) {
        // A failed sqlite3_close leaves the handle open, and sqlite3_close_v2 also accepts a null
        // one. The files are removed only here, past the exclusive creation, so a file that
        // existed before is not deleted.
        sqlite3_close_v2(db);
        RemoveDatabaseFiles(file);
        throw;
    }
}

} // namespace platform::dbserver
