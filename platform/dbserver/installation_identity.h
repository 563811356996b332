#pragma once
// The installation a database belongs to. The set-up keeps the identity of the database file it
// made (the file system's inode number) and the folder it was made in (table VTL_INSTALLATION). A
// folder moved within its file system keeps its file and so its identity; a copy of the folder
// (cp -a) has a file of its own while the original's stays: such a database knows that it is a
// copy and hands out no key, as its key range is its original's, until the set-up gives it a range
// of its own. The file's device number is left out, as it may change between starts of the
// machine. A database that keeps no identity (made before it was kept) is not checked. Plain
// functions; any thread.

#include <sqlite3.h>
#include <string>

namespace platform::dbserver {

class ServerConnection;

// The identity of the database file as decimal text; empty when the file cannot be read.
std::string DatabaseFileIdentity(const std::string& database_file);

// The installation the database was made for, as its database keeps it.
struct KeptInstallation {
    bool kept = false;    // false: the database keeps none
    std::string identity; // of the database file the installation was made with
    std::string folder;   // the folder the installation was made in
};
// Reads it through the open database; throws ServerError when the table cannot be read.
KeptInstallation ReadKeptInstallation(sqlite3* db);

// The statements (inside the caller's transaction) that keep the file's identity and folder as
// the database's installation, replacing what it kept.
std::string KeepInstallationStatements(const std::string& database_file, const std::string& folder);

// The reason a copy gives when it is asked for a key.
std::string CopiedInstallationReason(const std::string& database_file,
                                     const KeptInstallation& original);

// Throws ServerError (50001) with CopiedInstallationReason when the connection's database file is
// not the one its installation was made with.
void CheckInstallationIdentity(ServerConnection& connection);

} // namespace platform::dbserver
