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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Run(int argc, char** argv) {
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

} // namespace

int main(int argc, char** argv) {
    const int status = Run(argc, argv);
    // An answer that did not reach standard output (a full disk, a closed pipe) is a failure,
    // however the command went.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        const int error = errno;
        const int failed =
            Fail(kExitOther, std::string("the answer cannot be written: ") +
                                 (error != 0 ? std::strerror(error) : "write error"));
        return status != kExitDone ? status : failed;
    }
    return status;
}
