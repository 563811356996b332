#pragma once
// The ___Shell commands that delete files: "rm(path)", "rmext(path)", "rmwild(pattern)" and
// "rm_old(days pattern)". A symbolic link is deleted as a link; what it points to stays.

#include "functions/shell/shell_func.h"

class rm_ShellFunc : public CShellFunc {
public:
    explicit rm_ShellFunc(CShellFuncList* list) : CShellFunc(list, "rm", true) {}
    // Deletes the file, or the empty directory, of the path (quotes removed): 0, or -1 for a
    // blank path and when it cannot be deleted.
    int Execute(const char* command) override;
};

class rmext_ShellFunc : public CShellFunc {
public:
    explicit rmext_ShellFunc(CShellFuncList* list) : CShellFunc(list, "rmext", true) {}
    // Deletes the files named like the path with any extension (f_xdele): its result, -1 when
    // none matched.
    int Execute(const char* command) override;
};

class rmwild_ShellFunc : public CShellFunc {
public:
    explicit rmwild_ShellFunc(CShellFuncList* list) : CShellFunc(list, "rmwild", true) {}
    // Deletes the files of one directory that the wildcard pattern matches (rmwild): its result,
    // -1 for a blank pattern or no match.
    int Execute(const char* command) override;
};

class rm_old_ShellFunc : public CShellFunc {
public:
    explicit rm_old_ShellFunc(CShellFuncList* list) : CShellFunc(list, "rm_old", true) {}
    // Deletes the plain files matching the pattern's file part in its directory part ("." when
    // it has none, the root for a pattern directly under it) last written before midnight (UTC)
    // of today minus the days (kept within 2 to 1000; no number is 0) (f_rmold): its result;
    // -2 when a word is missing.
    int Execute(const char* command) override;
};
