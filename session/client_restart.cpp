// The client's restart by the job server: the client is asked to quit and to start again with a
// restart token that logs the same user in.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/product_identity.h"

namespace {

constexpr int kRestartFailure = 1000;
// The answer of a client that does not know a command.
constexpr LONG kUnknownCommand = -999;

} // namespace

bool CVANTRELUser::RestartClient(bool quitAfter) {
    if (!m_applicationRole || !m_applicationRole->IsJobServerRunning())
        return false;
    if (!quitAfter)
        UICommand(nullptr, nullptr, nullptr, "QUITVANTREL", "");
    const std::string title = CProductIdentity::GetInstance()->GetFullTitle();
    std::string argument;
    LONG result = -1;
    if (BuildRestartArgument(argument) != 0) {
        errplog(kRestartFailure,
                "VantrelUser: Error while restarting %s: could build Restart-Argument.",
                title.c_str());
    } else {
        result = UICommand(nullptr, nullptr, nullptr, "RESTARTVANTREL", argument.c_str());
        if (result == kUnknownCommand) {
            const auto version = m_environment.get("VANTREL_Headline_2");
            errplog(kRestartFailure,
                    "Error while restarting %s: vantrel.exe is to old!!! Version of VANTREL.Exe "
                    "equal or higher then %s",
                    title.c_str(), version ? version->c_str() : "5.4.3.x");
        }
    }
    if (quitAfter)
        UICommand(nullptr, nullptr, nullptr, "QUITVANTREL", "1");
    return result == 0;
}
