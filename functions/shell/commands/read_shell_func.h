#pragma once
// read(variable) prompt: asks the user for the value of a session variable.

#include "functions/shell/shell_func.h"

class read_ShellFunc : public CShellFunc {
public:
    read_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The prompt is the rest after the ")" from its first non-blank character, run through the
    // session's substitution functions (three blanks when that gives nothing). Without a variable
    // it is shown as an information message: 0. Else the user is asked (the product headline as
    // title, the variable's value as default): a non-blank answer is stored, a blank one (or nobody
    // to ask) stores the empty text, both 0; a failed call returns its result and stores nothing.
    int Execute(const char* command) override;
};
