#pragma once
// The built-in functions that run shell lines: "___Shell" (asks for a line when it gets none),
// "___xExecute" (substitutes the line for the caller's context), "___Execute" (the same without
// the caller's record, folder and selection) and "___ShellnoSubst" (runs a line as it stands, with
// the session's ___Shell command table). Each finds the function it hands on to by name in its
// own table on first use and keeps it. They run on the session's calling thread.

#include "functions/framework/public_func_vtl.h"
#include "functions/shell/shell_func_list.h"

class CShell_PubFunc : public CPublicFuncVTL {
public:
    // The prompt's buffer, which keeps the last line entered as the next default.
    static constexpr int kLineBufferSize = 2048;

    using CPublicFuncVTL::CPublicFuncVTL;
    // With a blank argument the user is asked for a line (label "___Shell"): a non-blank answer
    // runs trimmed; a blank one, or no user interface, runs "cmd.exe", which becomes the next
    // default; when the prompt cannot be shown its result comes back (log 3550). A leading
    // "vtlfunc(...)" marker (any case) is dropped up to its first ")". The line then runs through
    // ___xExecute: its result.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

private:
    CPublicFuncVTL* m_xExecute = nullptr;
    char m_lastLine[kLineBufferSize] = {};
};

class CXExecute_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // Substitutes the argument for the context as a shell line (each inserted value enters it as
    // data) and runs it through ___ShellnoSubst (the text is not handed on): its result; -1 for a
    // blank argument, a blank substitution or a refused value (log 3510).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

private:
    CPublicFuncVTL* m_shellnoSubst = nullptr;
};

class CExecute_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // ___xExecute with a copy of the context that holds no record, folder or selection: its
    // result; -2 for a blank argument.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

private:
    CPublicFuncVTL* m_xExecute = nullptr;
};

class CShellnoSubst_PubFunc : public CPublicFuncVTL {
public:
    // The command table belongs to the session that owns the function's table.
    CShellnoSubst_PubFunc(CPublicFuncList* list, const char* name, int flags);
    // Runs a copy of the argument as a shell line (vtl_sh_call), the current directory kept:
    // its result; -2 for a blank argument. The text is not used.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
    // The session's ___Shell command table.
    CShellFuncList& GetShellFuncList() { return m_shellFuncs; }

private:
    CShellFuncList m_shellFuncs;
};
