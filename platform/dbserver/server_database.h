#pragma once
// Creates the database file of a new database: SQLite in WAL mode (so that several processes
// share it), the system's schema (the built-in schema files in name order) and one server login.
// Throws ServerError; a failure leaves no file behind. No state.

#include <string>

namespace platform::dbserver {

// Refuses (ServerError) when the file exists already. The file gets mode 0600. The schema files
// of a subfolder ("oracle/...") are applied only when variant names that subfolder, after the
// common ones.
void CreateServerDatabase(const std::string& file, const std::string& login,
                          const std::string& password, const std::string& variant = std::string());

} // namespace platform::dbserver
