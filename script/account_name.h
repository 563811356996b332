#pragma once
// The account the process acts as, as the login compares it with the automatic-login settings:
// the user is the account name of the effective user id, the domain the computer name (what a
// local account's domain is). Plain function; any thread.

#include <string>

// Sets user and domain: 0; -1 with both unchanged when the effective user id has no account
// entry or the computer name cannot be read.
int getaccountname(std::string& user, std::string& domain);
