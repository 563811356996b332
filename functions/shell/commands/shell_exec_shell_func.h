#pragma once
// shellexecute(verb file [parameters [directory [show]]]): opens a document through the desktop
// client's shell, or starts a program that runs on without being waited for.

#include "functions/shell/shell_func.h"

class ShellExec_ShellFunc : public CShellFunc {
public:
    ShellExec_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // A verb beginning with "print", "open" or "explore" (case ignored) is cut to that word; any
    // other verb is dropped when parameters are given. The session's last created process is
    // cleared with its STARTED_* variables. A file that is no program (its extension is not exe,
    // bat or cmd, and it is no regular file with execute permission) opened without parameters
    // or with a verb other than "open" goes to the client as the command "SHELLEXECUTE"
    // ('verb' 'file' 'parameters' 'directory' state): an answer above 32 gives 0; 0 to 32 (no
    // client or a failed call counting as 31) shows the message for the verb or the "not found"
    // message and gives the answer (-1 for 0). Otherwise the file is started as a program named
    // as it stands (no path search) with the parameters as its arguments, in the directory (the
    // current one when it is blank or begins with "."), and becomes the last created process: 0;
    // a failed start gives its errno and the "not found" message. Trace bit 0x1 of the session
    // logs the outcome (10011). -1 without a file (log 10010).
    int Execute(const char* command) override;
};

// The window state a show word asks for: the longest of the SW_ keywords the word begins with
// (case ignored); 5 (SW_SHOW) for no match and for a word of fewer than 7 characters.
int ShellExecShowState(const char* word);
