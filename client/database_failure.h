#pragma once
// Why a refused login never reached the password check: the data layer's error that the login
// left on the calling thread when the database could not be opened or used, told with the
// database file that vantrel.ini in the working folder names; a refused login of the
// installation's own database user is told with the key file that deciphers its password. A
// refusal by the password check leaves no such error.

#include "platform/com/hresult.h"

#include <optional>
#include <string>

// Clears the calling thread's error information before a login, so that only what the login
// leaves is read afterwards.
void ForgetErrorBeforeLogin();
// For a login refused with 0x50000003 that left a data-layer error: "<database file> cannot be
// used: <reason>" (the file as the data layer locates it, else the connection of vantrel.ini),
// taking the thread's error information. The reason is the error's text; for refused server
// credentials of vantrel.ini's database user, that the key file cannot be read, else the refusal.
// Nothing otherwise (refused credentials of the person logging in).
std::optional<std::string> LoginDatabaseFailure(HRESULT login);

// For a login that failed on a lock another program holds on the database (the server's lock
// wait ran out): "the database is locked by another program: <the server's reason>", taking the
// thread's error information. Nothing otherwise, the thread's error information left as it was.
std::optional<std::string> LoginDatabaseLocked();

// The text of the error a failed login left on the calling thread (a refused write of the data
// layer, say, that kept the configuration from being made), taking it; nothing when it left none.
std::optional<std::string> LoginLeftError();
