#pragma once
// The console client's commands on the server module; each returns the program's exit status
// (exit_status.h) and tells its failures on standard error.

#include "client/client_options.h"

#include <string>
#include <vector>

// Usage, options and exit statuses on standard output.
int RunHelp();
// Logs in and shows the session's user, groups, database, the module's version and the OEM
// extension module the session loaded.
int RunLogin(const ClientOptions& options);
// Lists the folder's records that meet the condition: in aligned columns when standard output is a
// terminal, else one tab-separated line per record; then how many of how many were listed.
int RunSelect(const ClientOptions& options);
// Changes the login user's password.
int RunPasswd(const ClientOptions& options);
// The module's registration, or its removal.
int RunRegister(const ClientOptions& options, bool unregister);
// Logs in, calls the function (call) or runs the line through "___Shell" (shell) and shows the
// result and the session's Errorlevel; kExitNoFunction when the session knows no such function.
int RunCall(const ClientOptions& options);
// Prints the text substituted completely by the session, a folder or the first record of its
// selection, through the module's helper object (--dbspec: the folder's database tokens first).
int RunSubst(const ClientOptions& options);
// Drops files, mail messages or a dragged selection on the folder and shows the effect and the
// drop's result.
int RunDrop(const ClientOptions& options);
// Logs in as job server ("-jobserver -JOBSERVER=START" before the start options), starts the job
// server for the job-type keys and keeps the session's data-sync calls going, printing the job
// server's status lines, until SIGINT or SIGTERM (or, with --until-idle, until no job of those
// types waits); then stops the job server. 8 when the start is refused. When the session asks the
// client to restart ("RESTARTVANTREL" with the new start options, then "QUITVANTREL"), the loop
// ends and the program executes itself again with its words (argv without the program) and the
// new start options, the restart token in VANTREL_RESTART; after "QUITVANTREL" "1" the thread of
// that call does so when the loop has not come back within 30 seconds.
int RunJobServer(const ClientOptions& options, const std::vector<std::string>& words);
