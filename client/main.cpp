// The console client "vantrel": runs what the user asks of the server module.

#include "client/client_options.h"
#include "client/client_session.h"
#include "client/commands.h"
#include "client/demo.h"
#include "client/exit_status.h"
#include "client/installation_folders.h"
#include "client/secret_text.h"
#include "platform/com/code_page.h"
#include "platform/os/own_module.h"

#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) {
        // The demonstration runs on its defaults, in a folder the system can name, with the
        // module the client was built with (named as the system names it, in code page 1252).
        if (const int status =
                CheckInstallationFolders(platform::com::AnsiToUtf8(platform::os::OwnModuleFile()));
            status != kExitDone)
            return status;
        InitClientInteraction(false);
        return RunDemo();
    }
    const ParsedClientOptions parsed =
        ParseClientOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options)
        return FailUsage(parsed.error);
    const ClientOptions& options = *parsed.options;
    InstallSecretGuards();
    switch (options.command) {
    case ClientCommand::kHelp:
        return RunHelp();
    case ClientCommand::kLogin:
        return RunLogin(options);
    case ClientCommand::kSelect:
        return RunSelect(options);
    case ClientCommand::kPasswd:
        return RunPasswd(options);
    case ClientCommand::kRegister:
        return RunRegister(options, false);
    case ClientCommand::kUnregister:
        return RunRegister(options, true);
    case ClientCommand::kCall:
    case ClientCommand::kShell:
        return RunCall(options);
    case ClientCommand::kSubst:
        return RunSubst(options);
    case ClientCommand::kDrop:
        return RunDrop(options);
    case ClientCommand::kJobServer:
        return RunJobServer(options, std::vector<std::string>(argv + 1, argv + argc));
    }
    return kExitOther;
}
