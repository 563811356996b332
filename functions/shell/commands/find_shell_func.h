#pragma once
// The ___Shell command "find(file pattern prefix [mode]) template": searches a text file and
// stores the matching lines in numbered variables of the session's environment. The template is
// the text after the ")" without the one blank or tab that separates it.

#include "functions/shell/shell_func.h"

class find_ShellFunc : public CShellFunc {
public:
    explicit find_ShellFunc(CShellFuncList* list) : CShellFunc(list, "find", true) {}
    // Tests each line of the file (find_lines.h; mode 0 when missing or no number) and stores
    // the value of the n-th matching line, as it stands, in the variable prefix<n>; the
    // statement "prefix0=<count>" runs first with 0 and at the end with the count. A prefix that
    // is no variable name (letters, digits and "_") stores no line. The count; -1 for a blank
    // pattern or prefix and when the file cannot be opened (log 3559), or without a session.
    int Execute(const char* command) override;
};
