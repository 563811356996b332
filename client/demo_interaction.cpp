/*
 * Contrasts a logged-in session, which puts a message and a question to its client, with a
 * replicator session, whose message box ends up in the error log. The replicator needs no login
 * here: its start options alone set its role, and LastLogLineWith then finds the logged text.
 */
#include "client/demo_interaction.h"

#include "client/client_session.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "session/application_role.h"
#include "session/vantrel_user.h"

#include <fstream>
#include <string>

namespace {

// The last line of the error log that holds the text; empty when there is none.
std::string LastLogLineWith(const std::string& text) {
    // The path is relative to the working directory. If the log cannot be opened, the loop reads
    // nothing and the result stays empty.
    std::ifstream log("errlog.err");
    std::string line;
    std::string found;
    while (std::getline(log, line))
        if (line.find(text) != std::string::npos)
            found = line;
    return found;
}

} // namespace

void ShowClientInteraction() {
    PrintSection("Client interaction");
    const auto made = MakeDemoDatabase("demo-interaction", false, "demo");
    if (!made)
        return;
    {
        const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
        if (!session)
            return;
        PrintLine("the demo user's session shows a message and asks a question:");
        // In the format, %s takes the user's name and %% prints a single percent sign.
        session->InfoMessageF("Hello %s, 100%% of the demo is ready.", made->demo_user.c_str());
        PrintLine("AskYesNoCancel gives " +
                  std::to_string(session->AskYesNoCancel("Continue the demonstration?", 1)));
    }
    const CComPtr<CVANTRELUser> replicator = NewClientSession();
    replicator->SetStartOptions("\"vantrel\" -repl");
    replicator->InitStartupEnvironment();
    // The role is initialised from the stored command line, so SetStartOptions has to come first.
    replicator->GetApplicationRole()->Init(replicator->GetStartOptions().GetCommandLine());
    PrintLine("a replicator session's message box gives " +
              std::to_string(replicator->UIMessageBox("Replicate now?", "Replicator", 0x24)) +
              " and goes to the error log:");
    PrintLine("  " + LastLogLineWith("Replicator is running"));
}
