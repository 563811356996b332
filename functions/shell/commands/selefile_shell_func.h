#pragma once
// selefile(variable [path [parts]]) message: lets the user choose an existing file and stores
// the parts of its path that the parts word names.

#include "functions/shell/shell_func.h"

#include <string>

class selefile_ShellFunc : public CShellFunc {
public:
    selefile_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The file dialog starts at the path (cut to 1538 characters) and shows the message; its
    // result is the result (0 chosen, -1 cancelled or empty, -2 too long), -2 also when a file
    // was chosen for no variable. The variable is set to the parts of the chosen path, or to the
    // empty text when none was chosen.
    int Execute(const char* command) override;
};

// The parts of the path the word names (case ignored, default "DFE"): "DFE..." the whole path,
// "DF..." without the extension, "D..." the folder with its final separator, "FE..." the file
// name, "F..." the file name without its extension; any other word the whole path.
std::string SelefileParts(const char* path, const char* parts);

// The longest path the file dialogs of the shell start at.
inline constexpr int kShellDialogPathLength = 1538;
