#pragma once
// Where the database of a server (the Data Source) and a catalog lives. A Data Source that names
// a file (it exists as a file or ends in ".db") is that database, whatever the catalog. Any other
// Data Source is the server's folder: taken as it is when it holds a "/", else the folder of that
// name below the database root (environment variable VANTREL_DATABASE_ROOT, default the current
// directory; an empty Data Source is the root itself). The catalog's database is "<catalog>.db" in
// the server's folder (an existing file whose name differs only in case is taken). No state.

#include <string>

namespace platform::dbserver {

struct DatabaseLocation {
    std::string folder;   // the server's folder; empty when the Data Source names the file
    std::string file;     // the database file, which may not exist
    std::string database; // the connected database's name, as the personality reports it
    // False when the file was found by a case-blind search of the folder: a file of the exact
    // name made later is found instead.
    bool exact_name = true;
};

// Throws ServerError (no database) for a catalog or server name that is a path ("..", "a/b").
DatabaseLocation LocateDatabase(const std::string& data_source, const std::string& catalog);

} // namespace platform::dbserver
