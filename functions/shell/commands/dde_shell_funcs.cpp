#include "functions/shell/commands/dde_shell_funcs.h"

#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "functions/shell/commands/client_quote.h"
#include "functions/shell/commands/command_args.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The client's argument: the service and the topic in quotes, then the text as it stands.
std::string DdeArgument(const std::string& service, const std::string& topic, const char* text) {
    return ClientQuoted(service) + " " + ClientQuoted(topic) + " " + text;
}

} // namespace

int ddeexec_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* ddeCommand = skipspace(GetArguments(command, arguments));
    const std::vector<std::string> words = shell::ArgumentWords(arguments, 3);
    const std::string& service = shell::WordText(words, 0);
    const std::string& topic = shell::WordText(words, 1);
    if (empty(service.c_str())) {
        errplog(10003, "ddeexec(?]: service not specified");
        return -1;
    }
    if (empty(topic.c_str())) {
        errplog(10003, "ddeexec(%s ?]: topic not specified", service.c_str());
        return -1;
    }
    if (empty(ddeCommand)) {
        errplog(10003, "ddeexec(%s %s)???: command not specified", service.c_str(), topic.c_str());
        return -1;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const int mode = bounded_atoi(shell::WordText(words, 2).c_str());
    const char* clientCommand = mode == 1    ? "DDEEXEC_ASYNC"
                                : mode == -1 ? "DDEEXEC_SYNC"
                                             : "DDEEXEC";
    const LONG result = session->UICommand(nullptr, nullptr, nullptr, clientCommand,
                                           DdeArgument(service, topic, ddeCommand).c_str());
    return mode == 0 ? 0 : static_cast<int>(result);
}

int dderequestShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* item = skipspace(GetArguments(command, arguments));
    const std::vector<std::string> words = shell::ArgumentWords(arguments, 3);
    const std::string& service = shell::WordText(words, 0);
    const std::string& topic = shell::WordText(words, 1);
    const std::string& variable = shell::WordText(words, 2);
    if (empty(service.c_str())) {
        errplog(10003, "dderequest(?]: service not specified");
        return -1;
    }
    if (empty(topic.c_str())) {
        errplog(10003, "dderequest(%s ?]: topic not specified", service.c_str());
        return -1;
    }
    if (empty(variable.c_str())) {
        errplog(10003, "dderequest(%s %s ?]: EnvName not specified", service.c_str(),
                topic.c_str());
        return -1;
    }
    if (empty(item)) {
        errplog(10003, "dderequest(%s %s %s): item not specified", service.c_str(), topic.c_str(),
                variable.c_str());
        return -1;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    std::string value;
    const LONG result = session->UISubstitute(nullptr, nullptr, nullptr, "DDEREQUEST",
                                              DdeArgument(service, topic, item).c_str(), value);
    session->GetEnvironment().put((variable + "=" + (result == 0 ? value : std::string())).c_str());
    return static_cast<int>(result);
}
