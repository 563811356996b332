#pragma once
// Why a refused login never reached the password check: the data layer's error that the login
// left on the calling thread when the database could not be opened or used, told with the
// database file that vantrel.ini in the working folder names. A refusal by the password check or
// by the server's own login check leaves no such error.

#include "platform/com/hresult.h"

#include <optional>
#include <string>

// Clears the calling thread's error information before a login, so that only what the login
// leaves is read afterwards.
void ForgetErrorBeforeLogin();
// For a login refused with 0x50000003 that left a data-layer error other than refused server
// credentials: "<database file> cannot be used: <the error's text>" (the file as the data layer
// locates it, else the connection of vantrel.ini), taking the thread's error information.
// Nothing otherwise.
std::optional<std::string> LoginDatabaseFailure(HRESULT login);
