#pragma once
// The login part of the demonstration session: the set-up tool's demo user logs in to a new
// demo database through the session's login, and its user variables are shown.

void ShowLogin();
