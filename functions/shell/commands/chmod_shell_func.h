#pragma once
// The ___Shell command "chmod(-w|+w file)": makes a file read-only or writable.

#include "functions/shell/shell_func.h"

class chmod_ShellFunc : public CShellFunc {
public:
    explicit chmod_ShellFunc(CShellFuncList* list) : CShellFunc(list, "chmod", true) {}
    // A first word beginning with "-w" (any case) clears the file's three write bits, "+w" sets
    // its owner's read and write bits. 0, or the errno of the change; -1 for any other first
    // word or no file name (log 10004).
    int Execute(const char* command) override;
};
