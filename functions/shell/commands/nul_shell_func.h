#pragma once
// The ___Shell command "nul(...)": a command that does nothing, whatever its arguments.

#include "functions/shell/shell_func.h"

class nul_ShellFunc : public CShellFunc {
public:
    explicit nul_ShellFunc(CShellFuncList* list) : CShellFunc(list, "nul", true) {}
    // 0.
    int Execute(const char*) override { return 0; }
};
