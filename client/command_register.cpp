#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"

int RunRegister(const ClientOptions& options, bool unregister) {
    std::unique_ptr<ServerModule> module;
    if (const int status = LoadServerModule(options, module); status != kExitDone)
        return status;
    const HRESULT hr = unregister ? module->UnregisterServer() : module->RegisterServer();
    // The module tells why in the error log and as the thread's error, which is shown too.
    if (FAILED(hr))
        return FailCall(
            kExitOther,
            std::string(unregister ? "DllUnregisterServer" : "DllRegisterServer") + " failed", hr);
    PrintLine(unregister ? "the module's registration is removed" : "the module is registered");
    return kExitDone;
}
