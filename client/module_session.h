#pragma once
// A session of the console client made as a desktop client makes one: the server module loaded,
// an application object from its class factory, the login by GetUser in the installation folder
// (--dir) with the user, the password and the start options, and the client's callback handed
// to the session. Every failure is told on standard error with its exit status.

#include "client/client_options.h"
#include "client/console_interaction.h"
#include "client/exit_status.h"
#include "client/login_credentials.h"
#include "client/module_loader.h"
#include "interfaces/vantrel_application_interface.h"
#include "interfaces/vantrel_user_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"

#include <memory>
#include <string>

// The members go in reverse order: the session and the application before the module.
struct ModuleSession {
    std::unique_ptr<ServerModule> module;
    CComPtr<IVantrelApplication> application;
    CComPtr<ConsoleInteraction> callback;
    CComPtr<IVantrelUser> user;
};

// Finds and loads the module, then works in the installation folder: kExitDone, kExitModule or
// kExitOther (the folder cannot be entered).
int LoadServerModule(const ClientOptions& options, std::unique_ptr<ServerModule>& module);
// Gathers the user's credentials and logs the user in with them through the loaded module:
// kExitDone with credentials filled and session.user set, else the status of the failure it told
// (no credentials, the module's class or object missing, the login refused).
int LogIn(const ClientOptions& options, LoginCredentials& credentials, ModuleSession& session);
// The failure of a call to the server, told with its HRESULT and the description of the
// thread's error information when the server left one: status.
int FailCall(ExitStatus status, const std::string& what, HRESULT code);
