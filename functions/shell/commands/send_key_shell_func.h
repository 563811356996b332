#pragma once
// sendkey(class title [mode]) keys: sends characters to a window of the desktop client.

#include "functions/shell/shell_func.h"

class SendKey_ShellFunc : public CShellFunc {
public:
    SendKey_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The keys are the text after the ")" from its first non-blank character. The client gets
    // the command "SENDKEY" with 'class' 'title' mode keys (mode the word's number when it
    // begins with a digit, else 0): its 0 gives 0; any other answer (1 no such window, -1 no
    // client) logs which window was not found (10001) and gives 1. -1 without arguments, and
    // without keys (log 10004).
    int Execute(const char* command) override;
};
