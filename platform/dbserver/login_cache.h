#pragma once
// The server logins this process verified, so that a connection opened again with the same
// credentials need not repeat the slow password hash. An entry is keyed by the stored verifier of
// the login (database file, name, salt, iterations, hash), so a changed password, by this process
// or another, never meets an old entry; it holds a keyed digest of the password that passed (a
// random key of the process), never the password. Any thread: one mutex guards the entries.

#include <string>
#include <string_view>

namespace platform::dbserver {

// The stored verifier of a login: the parts that identify it, joined without ambiguity.
std::string LoginVerifier(std::string_view database_file, std::string_view login,
                          std::string_view salt, int iterations, std::string_view hash);
// True when the password passed the full check of this verifier before.
bool IsVerifiedLogin(const std::string& verifier, const std::string& password);
// Remembers that the password passed the full check of this verifier.
void RememberVerifiedLogin(const std::string& verifier, const std::string& password);

} // namespace platform::dbserver
