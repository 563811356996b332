#pragma once
// The ___Shell command "cat(target[:a]) source source ...": joins files byte for byte.

#include "functions/shell/shell_func.h"

class cat_ShellFunc : public CShellFunc {
public:
    explicit cat_ShellFunc(CShellFuncList* list) : CShellFunc(list, "cat", true) {}
    // Writes the sources (the text after the ")", split at blanks, tabs, "," and ";" outside
    // quotes) one after the other into the target, replaced, or appended to with ":a" after its
    // name (a colon and any other letter replace). A source that cannot be opened, or that is
    // the target itself, is logged (10002) and passed over. 0; -1 without arguments, without a
    // target name or when the target cannot be opened (each logged 10002 but the first).
    int Execute(const char* command) override;
};
