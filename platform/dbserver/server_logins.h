#pragma once
// The server logins of a database file: table server_logins holds each login's name (case
// ignored) with a random salt and a PBKDF2-HMAC-SHA256 hash of its password; no password is
// stored. Functions on one SQLite connection; failures of the database throw ServerError. A
// password that passed is remembered by the process (login_cache.h), so checking it again is cheap;
// the check keeps its statement prepared in the connection's statement cache.

#include <string>

struct sqlite3;

namespace platform::dbserver {

class StatementCache;

// Adds the login or gives it a new password.
void SetLoginPassword(sqlite3* db, const std::string& login, const std::string& password);
// True when the login exists and the password is its password; then, when verifier is given, it
// receives the stored verifier of the login (login_cache.h).
bool CheckLogin(StatementCache& statements, const std::string& login, const std::string& password,
                std::string* verifier = nullptr);
// How many passwords this process has set so far: a connection that verified its login before
// the count moved checks it again.
unsigned long LoginChanges();

} // namespace platform::dbserver
