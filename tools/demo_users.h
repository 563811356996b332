#pragma once
// The demo user of a new database: one user in one group (its active group and its membership),
// with keys drawn from the database's key table QELKEY. The password is stored as the cipher
// text the caller gives. Throws ServerError; writes nothing on failure. No state.

#include <string>

namespace tools {

struct DemoUser {
    std::string user_id;
    std::string name;
    std::string group_id;
    std::string group_name;
    std::string password_cipher; // the cipher text of the user's password
};

// Adds the user, the group and the membership to the database file.
void AddDemoUser(const std::string& database_file, const DemoUser& user);

} // namespace tools
