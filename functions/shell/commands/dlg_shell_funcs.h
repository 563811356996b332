#pragma once
// dlgopen(variable [path]) message and dlgsaveas(confirm variable [path]) message: the client's
// dialogs for a file to open or to save as, the chosen path stored in a session variable.

#include "functions/shell/shell_func.h"

class DlgOpen_ShellFunc : public CShellFunc {
public:
    DlgOpen_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The file dialog for an existing file, started at the path (cut to 1538 characters) with
    // the message; the variable gets the chosen path (empty for none). The dialog's result
    // (0 chosen, -1 cancelled or empty, -2 too long); -1 without a variable (log 10010).
    int Execute(const char* command) override;
};

class DlgSaveAs_ShellFunc : public CShellFunc {
public:
    DlgSaveAs_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The same with the Save As dialog; a confirm word beginning with "1" asks before an
    // existing file is replaced.
    int Execute(const char* command) override;
};
