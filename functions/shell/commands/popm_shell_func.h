#pragma once
// popm(prefix result [mode]) message: lets the user choose one of the numbered variables
// prefix1, prefix2, ... and stores the choice.

#include "functions/shell/shell_func.h"

class popm_ShellFunc : public CShellFunc {
public:
    popm_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The count is the number in prefix0; the items are prefix1 up to the last of them up to the
    // count that is set (an unset one before it is an empty item). The user chooses (the product
    // headline as title, the message as question); mode bit 1 stores the chosen item's text in
    // the result variable (empty for none), else the chosen number from 1 (0 for none). The
    // chosen index from 0, negative for none; -1 without a prefix, a result variable, a count
    // above 0 or any item set (log 3559 for the first two; nobody is asked and nothing stored).
    int Execute(const char* command) override;
};
