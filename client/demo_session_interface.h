#pragma once
// The session-interface part of the demonstration session: the demo user's session seen through
// its client interface (name, variables, a text, the administrator test, a substitution and the
// periodic tasks).

void ShowSessionInterface();
