/*
 * Tells a database file from a copy of it by comparing the inode number stored in its
 * VTL_INSTALLATION table with the one its file has now. The text from KeepInstallationStatements
 * stores that number and the folder, and ReadKeptInstallation reads them back.
 * CheckInstallationIdentity compares the two and throws with the text of CopiedInstallationReason;
 * qel_generate_qelkey calls it before it counts up, so a refused call leaves the key table as it
 * was.
 */
#include "platform/dbserver/installation_identity.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_cache.h"

#include <filesystem>
#include <sys/stat.h>

namespace platform::dbserver {

namespace {

constexpr int kCopiedInstallation = 50001;

// The text as an SQL literal, its quotes doubled.
std::string Literal(const std::string& text) {
    std::string literal = "'";
    // A folder named /srv/it's becomes '/srv/it''s', so a quote in a path cannot end the literal
    // early.
    for (const char c : text)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    // SQLite answers a null pointer for a NULL column, and a std::string must not be built from
    // one.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

std::string DatabaseFileIdentity(const std::string& database_file) {
    struct stat status {};
    if (stat(database_file.c_str(), &status) != 0)
        return "";
    // A decimal inode number is never empty, so it cannot equal the empty text of a failed stat.
    return std::to_string(static_cast<unsigned long long>(status.st_ino));
}

KeptInstallation ReadKeptInstallation(sqlite3* db) {
    KeptInstallation kept;
    // SQLITE_ERROR: no such table, a database that keeps no installation.
    const int found = sqlite3_table_column_metadata(db, "main", "VTL_INSTALLATION", "FILE_IDENTITY",
                                                    nullptr, nullptr, nullptr, nullptr, nullptr);
    // Other failure codes do not count as "keeps none": read stays false for them and they end in
    // the throw below.
    if (found == SQLITE_ERROR)
        return kept;
    sqlite3_stmt* stmt = nullptr;
    const bool read =
        found == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT FILE_IDENTITY, FOLDER FROM main.VTL_INSTALLATION", -1, &stmt,
                           nullptr) == SQLITE_OK;
    const int rc = read ? sqlite3_step(stmt) : SQLITE_ERROR;
    if (rc == SQLITE_ROW) {
        kept.kept = true;
        kept.identity = ColumnText(stmt, 0);
        kept.folder = ColumnText(stmt, 1);
    }
    // Copied before the finalize, as the message belongs to the connection and a later SQLite call
    // may overwrite it.
    const std::string error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    // SQLITE_DONE means an empty table, which is answered like a missing one: kept stays false.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw ServerError(ErrorKind::Other,
                          "The installation of the database cannot be read: " + error);
    return kept;
}

std::string KeepInstallationStatements(const std::string& database_file,
                                       const std::string& folder) {
    // The DELETE keeps the table at one row, which the single step in ReadKeptInstallation relies
    // on. The inode is read while this text is built, so the database file must exist by then.
    return "CREATE TABLE IF NOT EXISTS VTL_INSTALLATION (FILE_IDENTITY VARCHAR(40) NOT NULL, "
           "FOLDER VARCHAR(4000) NOT NULL);"
           "DELETE FROM VTL_INSTALLATION;"
           "INSERT INTO VTL_INSTALLATION VALUES (" +
           Literal(DatabaseFileIdentity(database_file)) + ", " + Literal(folder) + ");";
}

std::string CopiedInstallationReason(const std::string& database_file,
                                     const KeptInstallation& original) {
    const std::string folder = std::filesystem::path(database_file).parent_path().string();
    return "The database " + database_file + " is a copy of the installation made in " +
           original.folder +
           " (its database file is not the one that installation was made with): its key range "
           "is the original's, and a key drawn here would be one the original draws too. No key "
           "is handed out. Give the copy a key range of its own: vantrel-db new-range " +
           folder + " [--key-range N].";
}

void CheckInstallationIdentity(ServerConnection& connection) {
    const KeptInstallation kept = ReadKeptInstallation(connection.handle());
    if (!kept.kept || kept.identity == DatabaseFileIdentity(connection.database_file()))
        return;
    throw ServerError(ErrorKind::Other, CopiedInstallationReason(connection.database_file(), kept),
                      kCopiedInstallation);
}

} // namespace platform::dbserver
