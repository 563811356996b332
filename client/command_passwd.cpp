/*
 * Changes the password of the user who logs in. The old password is read during the login, then
 * the new one twice; the two are compared and checked against the password rule before the server
 * is asked. With --password-stdin this order is also the order of the input lines.
 */
#include "client/commands.h"

#include "client/exit_status.h"
#include "client/login_credentials.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "database/password_form.h"

#include <unistd.h>

int RunPasswd(const ClientOptions& options) {
    // Checked before the login, so a call without a source for the new password ends before a
    // session is opened.
    if (!options.passwordStdin && !isatty(STDIN_FILENO))
        return FailUsage("passwd reads the new password at a terminal or, with --password-stdin, "
                         "from standard input");
    LoginCredentials credentials;
    ModuleSession session;
    // Unlike the other commands, this one keeps the password after the login, because
    // ChangePassword needs it as the old one.
    if (const int status = LogIn(options, credentials, session); status != kExitDone)
        return status;

    SecretText first;
    SecretText second;
    if (const int status = ReadPasswordLine("new password: ", "new password", first, true);
        status != kExitDone)
        return status;
    if (const int status = ReadPasswordLine("new password again: ", "new password", second, true);
        status != kExitDone)
        return status;
    if (first.View() != second.View())
        return Fail(kExitPasswordRefused,
                    "the two new passwords differ; the password is not changed");
    if (first.Empty())
        return Fail(kExitPasswordRefused, "the new password is empty; the password is not changed");

    const SecretBstr newPassword(first.View());
    // Told here with the rule it breaks; the server refuses such a password as well.
    const BSTR typed = newPassword;
    // A null result means that no rule is broken. The fallback to u"" is there because a null BSTR
    // stands for an empty string.
    if (const char* rule = database::NewPasswordRule(
            std::u16string_view(typed ? typed : u"", SysStringLen(typed))))
        return Fail(kExitPasswordRefused, std::string("the new password is refused: ") + rule +
                                              "; the password is not changed");
    LONG result = -1;
    const HRESULT hr = session.user->ChangePassword(*credentials.password, newPassword, &result);
    if (FAILED(hr))
        return FailCall(kExitOther, "the password is not changed", hr);
    // The call can succeed and still refuse the change, so both answers are checked; the starting
    // value -1 counts as a refusal too.
    if (result != 0)
        return Fail(kExitOther, "the password is not changed (" + std::to_string(result) + ")");
    PrintLine("the password is changed");
    return kExitDone;
}
