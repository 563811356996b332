#pragma once
// ddeexec(service topic [mode]) command and dderequest(service topic variable) item: DDE
// exchanges carried out by the desktop client.

#include "functions/shell/shell_func.h"

class ddeexec_ShellFunc : public CShellFunc {
public:
    ddeexec_ShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The client's command "DDEEXEC_ASYNC" (mode 1), "DDEEXEC_SYNC" (mode -1) or "DDEEXEC" with
    // 'service' 'topic' command (the text after the ")" from its first non-blank character): its
    // result, 0 for mode 0 whatever the client answers. -1 without service, topic or command
    // (log 10003).
    int Execute(const char* command) override;
};

class dderequestShellFunc : public CShellFunc {
public:
    dderequestShellFunc(CShellFuncList* list, const char* name) : CShellFunc(list, name, true) {}
    // The client's substitution "DDEREQUEST" with 'service' 'topic' item: its result (0, -1
    // without a client or when it fails); the variable gets the returned text on 0, else the
    // empty text. -1 without service, topic, variable or item (log 10003).
    int Execute(const char* command) override;
};
