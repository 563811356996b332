#pragma once
// The shell dispatcher: runs the commands of a command line one after the other, each as a
// command of the session's ___Shell table, else as a function the session finds for the context,
// else as an outside program. Runs on the session's thread.

class CShellFuncList;
struct VTL_DB_WD;

// Runs the commands of the writable line (cut in place) for the context (may be null) with the
// table's session: the result of the last command, 1 when the line holds none. A command that
// fails does not stop the ones after it, unless the database failed while it ran (the session
// reported a database error): then the line ends there with that command's result (log 3560).
// A command word of 128 or more characters is cut to 127
// (log 3559). With the product's debug word set, each command is traced before (10001) and after
// (10002) it runs.
int vtl_sh_call(CShellFuncList& shellFuncs, VTL_DB_WD* context, char* line);
