#pragma once
// killprocessbyname(program): stops the running processes of a program.

#include "functions/shell/shell_func.h"

class KillProcessByName_ShellFunc : public CShellFunc {
public:
    KillProcessByName_ShellFunc(CShellFuncList* list, const char* name)
        : CShellFunc(list, name, true) {}
    // Kills every process of the user whose program file name is the argument's file-name part
    // (case ignored): the base library's result (0 killed or none running, -4 a kill failed, ...);
    // -10 for a blank argument.
    int Execute(const char* command) override;
};
