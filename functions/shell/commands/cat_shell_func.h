#pragma once
// The ___Shell command "cat(target[:a]) source source ...": joins files byte for byte.

#include "functions/shell/shell_func.h"

class cat_ShellFunc : public CShellFunc {
public:
    explicit cat_ShellFunc(CShellFuncList* list) : CShellFunc(list, "cat", true) {}
    // Writes the sources (the text after the ")", split at blanks, tabs, "," and ";" outside
    // quotes) one after the other into the target, replaced, or appended to with ":a" after its
    // name (a colon and any other letter replace). A replaced target takes its new contents only
    // when they are written whole; appended sources go on at its end and are taken back on a
    // failure (platform/os/file_writer.h, AppendingFile); so a target that cannot be written, a
    // source that cannot be opened or read and a full disk leave the target as it was (the
    // system's reason and "... open Error ", "... write Error " or, with the source, "... open
    // Error " or "... read Error " logged 10002; -1). A source or an appended target that is no
    // file (a pipe, a device) is refused at once. A source that is the target itself (the same
    // file under any name or through a link), or whose name several files answer, refuses the
    // call before the target is opened (logged 10002; -1). 0 when every source was joined; -1
    // also without arguments or without a target name (logged 10002).
    int Execute(const char* command) override;
};
