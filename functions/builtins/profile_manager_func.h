#pragma once
// "___ProfileManager" (argument, substituted: a mode word and further words; default "Dialog")
// and "___StartConfigurator" (argument not used): the installation's profile script and
// configuration tool.

#include "functions/framework/public_func_vtl.h"

class CProfileManager_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // Sets ProfileManagerRetval to 0. While another holder keeps the configuration editor's
    // named mutex (product information 6) it shows the message "CNFG300" and runs nothing (-1);
    // otherwise it keeps the mutex while it calls "qyf_call" with the profile script, the mode, the
    // default connection's connect string, database user and deciphered password, and the rest
    // (builtins::ProfileCallArgument), whose result it gives: 10 for a user who is no
    // administrator, -1 for a blank mode, 99 without such a function. The password reaches that
    // function only: the session's log and trace lines show "***" for it while it runs. When the
    // script set ProfileManagerRetval to 1, the message "CNFG301" follows and the client closes
    // the context's view. With a call-source keyword as its text: 1 for an administrator, else 0.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CConfigurator_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // Starts CONFIGTOOL through "___Shell" ("ShellExecute") with the four words "user=<USERID>",
    // "password=<USERPW>", "PRGPATH=<PRGPATH>" and "LANGPOSTFIX=<LANGPOSTFIX>": the shell's result.
    // The tool takes its password as a word of its command line; log and trace lines show "***"
    // for it.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
