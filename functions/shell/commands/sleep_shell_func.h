#pragma once
// The ___Shell command "sleep(milliseconds)": waits on the calling thread.

#include "functions/shell/shell_func.h"

class sleep_ShellFunc : public CShellFunc {
public:
    explicit sleep_ShellFunc(CShellFuncList* list) : CShellFunc(list, "sleep", true) {}
    // Reads the decimal number after the "(" (no number is 0) and waits that many milliseconds:
    // a negative number waits 0, one beyond the int range the largest int. 0.
    int Execute(const char* command) override;
};
