#pragma once
// The database set-up tool: creates a new installation's database in a folder: the database file
// with the system's schema and a server login, the key file of the password cipher (random bytes,
// mode 0600; an existing one is kept) and a "vantrel.ini" whose CONNECT section points at the
// database relative to the ini's own folder ("./", so a copied folder keeps to its own database)
// and whose database-user section holds the login and its enciphered DBPASSWORD. The key table
// starts in the installation's key range (tools/key_range.h). The set-up ends by opening the
// database as the system does; one that cannot be opened fails it.
// Paths are in the file system's form (UTF-8, as a program has them); what the ini holds is in the
// system's code page (1252), as the system reads it, and so are the error texts. A folder the
// system cannot name (tools/system_names.h) is refused before anything is made.
// Throws ServerError; refuses an existing database or ini file (naming what an unfinished set-up
// left behind: one without the other, or an ini that names no database) and leaves nothing it
// made behind (files and folders) when it fails. No state; one call at a time per folder.

#include <string>

namespace tools {

struct DatabaseSetup {
    std::string folder;              // made when missing
    std::string catalog = "VANTREL"; // the database: "<folder>/<catalog>.db"
    std::string login = "vantrel";   // the server login of the system
    std::string password;            // empty: a new random password
    std::string key_file;            // empty: "<folder>/vantrel.key"
    // An Oracle database: the connect string names the provider OraOLEDB.Oracle and the service
    // "<folder>/<catalog>", and the schema gets the Oracle personality's own objects.
    bool oracle = false;
    // A demo user ("demo") in a demo group when set; its password is stored as cipher text.
    std::string demo_user;     // empty: no demo user
    std::string demo_password; // empty: a new random password; at most 31 characters
    // The demo configuration (platform/dbserver/demo_configuration.h) when set.
    bool demo_configuration = false;
    // The installation's key range (tools/key_range.h), 1 to kKeyRanges; 0: one drawn
    // (DrawKeyRange).
    int key_range = 0;
};

struct DatabaseSetupResult {
    std::string database_file;
    std::string ini_file;
    std::string key_file;
    std::string connect_string; // the database's connect string (code page 1252): provider,
                                // server folder in full, catalog; the ini names the folder "./"
    std::string login;
    std::string password; // held in memory only; the ini holds its cipher text

    // The demo user (empty when none was made) and its password, held in memory only: VTL_USER
    // holds its cipher text.
    std::string demo_user;
    std::string demo_password;

    int key_range = 0; // the range the installation's new keys start in
};

DatabaseSetupResult CreateDatabase(const DatabaseSetup& setup);

} // namespace tools
