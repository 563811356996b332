/*
 * Passes the command unchanged to the session's environment, whose result it returns.
 */
#include "functions/shell/commands/set_shell_func.h"

#include "interfaces/session.h"
#include "script/qelenv.h"

int set_ShellFunc::Execute(const char* command) {
    ISession* session = GetUser();
    return session != nullptr ? session->GetEnvironment().exec(command) : 1;
}
