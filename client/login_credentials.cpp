#include "client/login_credentials.h"

#include "client/exit_status.h"
#include "client/password_prompt.h"
#include "platform/com/code_page.h"
#include "session/autologin_marker.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace {

// The name of the account the process runs under; empty when it has none.
std::string AccountName() {
    const passwd* account = getpwuid(geteuid());
    return account != nullptr && account->pw_name != nullptr ? account->pw_name : "";
}

int UserName(const ClientOptions& options, std::string& user) {
    if (options.user) {
        user = *options.user;
    } else if (const char* variable = std::getenv("VANTREL_USER"); variable && *variable) {
        user = platform::com::Utf8ToAnsi(variable);
    } else if (options.autoLogin) {
        user = platform::com::Utf8ToAnsi(AccountName());
    } else if (isatty(STDIN_FILENO)) {
        user = platform::com::Utf8ToAnsi(ReadVisibleLine("user: ").value_or(""));
    }
    if (user.empty())
        return FailUsage("no user name: give --user NAME or set VANTREL_USER");
    return kExitDone;
}

// Takes the token variable out of the environment: kExitDone (token empty when it is unset), or
// the usage failure of a token too long.
int TakeToken(const char* name, SecretText& token) {
    if (!TakeSecretVariable(name, token) && !token.Empty())
        return FailUsage(std::string(name) + " is longer than " +
                         std::to_string(SecretText::kCapacity) + " bytes");
    return kExitDone;
}

} // namespace

int ReadPasswordLine(const char* prompt, const char* what, SecretText& out, bool newPassword) {
    const LineResult read =
        isatty(STDIN_FILENO) ? ReadHiddenLine(prompt, out) : ReadSecretLine(out);
    if (read == LineResult::kEnd)
        return FailUsage(std::string("no ") + what + ": the input ended");
    if (read != LineResult::kTooLong)
        return kExitDone;
    const std::string tooLong = std::string("the ") + what + " is longer than " +
                                std::to_string(SecretText::kCapacity) + " bytes";
    return newPassword ? Fail(kExitPasswordRefused, tooLong + "; the password is not changed")
                       : FailUsage(tooLong);
}

int GatherCredentials(const ClientOptions& options, LoginCredentials& credentials) {
    SecretText variable;
    const bool fromVariable = TakeSecretVariable("VANTREL_PASSWORD", variable);
    for (const auto& [name, token] :
         {std::pair<const char*, SecretText*>{"VANTREL_AUTOLOGIN", &credentials.autologinToken},
          {"VANTREL_RESTART", &credentials.restartToken}}) {
        if (const int status = TakeToken(name, *token); status != kExitDone)
            return status;
    }
    if (const int status = UserName(options, credentials.user); status != kExitDone)
        return status;
    // A restart token logs in with the marker, as a restarted desktop client does.
    if (options.autoLogin || !credentials.restartToken.Empty()) {
        credentials.password = std::make_unique<SecretBstr>(session::kAutoLoginMarker);
        return kExitDone;
    }
    if (!credentials.autologinToken.Empty()) {
        credentials.password = std::make_unique<SecretBstr>(std::string_view());
        return kExitDone;
    }
    if (options.passwordStdin || isatty(STDIN_FILENO)) {
        SecretText typed;
        if (const int status = ReadPasswordLine("password: ", "password", typed);
            status != kExitDone)
            return status;
        credentials.password = std::make_unique<SecretBstr>(typed.View());
        return kExitDone;
    }
    if (!fromVariable) {
        if (!variable.Empty())
            return FailUsage("VANTREL_PASSWORD is longer than " +
                             std::to_string(SecretText::kCapacity) + " bytes");
        return FailUsage("no password: type it at a terminal, set VANTREL_PASSWORD, or give it "
                         "as the first line of standard input with --password-stdin");
    }
    credentials.password = std::make_unique<SecretBstr>(variable.View());
    return kExitDone;
}
