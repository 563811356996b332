#pragma once
// system(command line) and systemx(program arguments...): run a program with the session's
// exported variables as its environment and wait for its end. They block the session's thread
// until the program ends.

#include "functions/shell/shell_func.h"

class system_ShellFunc : public CShellFunc {
public:
    system_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // Runs the command interpreter (the session variable COMSPEC, else "/bin/sh"; searched along
    // the PATH when it names no folder) with "-c" and the argument text: its exit code (128 plus
    // the signal that ended it); -1 without an argument or when it cannot be started.
    int Execute(const char* command) override;
};

class systemx_ShellFunc : public CShellFunc {
public:
    systemx_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // Runs the first of at most 30 words (quotes removed; the rest dropped) as the program, named
    // as it stands (a name without a folder is a file of the current folder, never searched),
    // with the words as its arguments: its exit code (128 plus the signal that ended it); -1
    // without an argument, for a blank program or when it cannot be started.
    int Execute(const char* command) override;
};
