#pragma once
// zip(arguments) and unzip(arguments): hand their arguments to the archive library "vtlzip.dll",
// which is searched and loaded on a command's first use (along the session variables VTLDLLPath
// and PATH) and kept loaded for the process.

#include "functions/shell/shell_func.h"
#include "platform/vtlzip/vtlzip.h"

// What zip and unzip share: the load of the library, once per command object.
class ArchiveShellFunc : public CShellFunc {
public:
    // -2 (bad arguments) without arguments. On the first use the library is loaded: when it is not
    // found (log 8000 of the system's text for "vtlzip.dll"), does not load (log 8000 of the load's
    // code and the loader's text) or lacks the command's entry (log 8000), this and every later
    // call give -1 without a second search. Else the entry's result for the argument text (the
    // library's header tells its syntax and results); a result other than 0 is logged (8000)
    // with the arguments and the library's reason.
    int Execute(const char* command) override;

protected:
    ArchiveShellFunc(CShellFuncList* list, const char* name, bool unzip)
        : CShellFunc(list, name, true), m_unzip(unzip) {}

private:
    // The command's entry, loaded on first use; null when the load failed.
    ::vtlzip::ArchiveEntry Entry();

    bool m_unzip;
    int m_loadState = 0; // 0 not tried, 1 loaded, -1 failed (not tried again)
    ::vtlzip::ArchiveEntry m_entry = nullptr;
};

class zip_ShellFunc : public ArchiveShellFunc {
public:
    zip_ShellFunc(CShellFuncList* list, const char* name) : ArchiveShellFunc(list, name, false) {}
};

class unzip_ShellFunc : public ArchiveShellFunc {
public:
    unzip_ShellFunc(CShellFuncList* list, const char* name) : ArchiveShellFunc(list, name, true) {}
};
