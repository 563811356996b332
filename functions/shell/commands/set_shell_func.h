#pragma once
// The ___Shell command "set" (word syntax): "set NAME=value" and its siblings run as one statement
// of the session's environment dictionary.

#include "functions/shell/shell_func.h"

class set_ShellFunc : public CShellFunc {
public:
    explicit set_ShellFunc(CShellFuncList* list) : CShellFunc(list, "set", false) {}
    // The whole command, the word set included, as an environment statement: 0 when it took
    // effect, 1 otherwise (also without a session).
    int Execute(const char* command) override;
};
