#pragma once
// The console client's sessions: every session the client makes gets the client's one callback,
// which prints to standard output (the notifications of changed records among it) and reads
// answers from standard input when interactive.

#include "platform/com/com_ptr.h"
#include "session/vantrel_user.h"

// Makes the client's callback; called once at start, before the first session.
void InitClientInteraction(bool interactive);
// A new session that holds the client's callback.
CComPtr<CVANTRELUser> NewClientSession();
// Logs the session in with the password: the login's result. Once logged in, the client hands
// its callback over through the session's interface, as every client does after its login.
HRESULT LoginClientSession(CVANTRELUser& session, BSTR password);
