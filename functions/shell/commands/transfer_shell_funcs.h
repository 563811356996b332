#pragma once
// The ___Shell commands that copy and move files: "cp" and "mv" (one file, with flags),
// "cpext" and "mvext" (a file with its siblings of other extensions), "cpwild" and "mvwild"
// (the files a wildcard pattern matches, into a directory). Each takes two words, runs one
// routine of the base library and answers with its result; its log lines carry its own code.

#include "functions/shell/shell_func.h"

// One copy or move command: its routine, its log code and which failures it logs.
class TransferShellFunc : public CShellFunc {
public:
    // How a command treats a third word and a failure of its routine.
    enum class Kind {
        kFlags,  // flags: 1 keeps an existing target; 2 or more logs a failure
        kLogged, // every failure logged
        kQuiet,  // no failure logged
    };
    using Routine = int (*)(const char* source, const char* target);

    TransferShellFunc(CShellFuncList* list, const char* name, int code, Kind kind, Routine routine);
    // Runs the routine with the first two words: its result (0 without a call when flag 1 finds
    // the target there); -1 without arguments ("missing" line) or with a word missing or blank
    // (the two words, "(null)" for a missing one).
    int Execute(const char* command) override;

private:
    int m_code;
    Kind m_kind;
    Routine m_routine;
};

class cp_ShellFunc : public TransferShellFunc {
public:
    explicit cp_ShellFunc(CShellFuncList* list);
};

class cpext_ShellFunc : public TransferShellFunc {
public:
    explicit cpext_ShellFunc(CShellFuncList* list);
};

class cpwild_ShellFunc : public TransferShellFunc {
public:
    explicit cpwild_ShellFunc(CShellFuncList* list);
};

class mv_ShellFunc : public TransferShellFunc {
public:
    explicit mv_ShellFunc(CShellFuncList* list);
};

class mvext_ShellFunc : public TransferShellFunc {
public:
    explicit mvext_ShellFunc(CShellFuncList* list);
};

class mvwild_ShellFunc : public TransferShellFunc {
public:
    explicit mvwild_ShellFunc(CShellFuncList* list);
};
