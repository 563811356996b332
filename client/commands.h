#pragma once
// The console client's commands on the server module; each returns the program's exit status
// (exit_status.h) and tells its failures on standard error.

#include "client/client_options.h"

// Usage, options and exit statuses on standard output.
int RunHelp();
// Logs in and shows the session's user, groups, database, the module's version and the OEM
// extension module the session loaded.
int RunLogin(const ClientOptions& options);
// Lists the folder's records that meet the condition.
int RunSelect(const ClientOptions& options);
// Changes the login user's password.
int RunPasswd(const ClientOptions& options);
// The module's registration, or its removal.
int RunRegister(const ClientOptions& options, bool unregister);
// Logs in, calls the function (call) or runs the line through "___Shell" (shell) and shows the
// result and the session's Errorlevel.
int RunCall(const ClientOptions& options);
// Prints the text substituted completely by the session, a folder or the first record of its
// selection, through the module's helper object (--dbspec: the folder's database tokens first).
int RunSubst(const ClientOptions& options);
// Drops files, mail messages or a dragged selection on the folder and shows the effect and the
// drop's result.
int RunDrop(const ClientOptions& options);
