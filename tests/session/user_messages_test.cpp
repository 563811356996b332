/*
 * Exercises a session's message and question calls against a scripted client: which calls reach
 * it, with what arguments, and what the caller gets when it is not asked. Each test creates a
 * session, attaches the client with SetUserInteraction, scripts answers by command name and
 * afterwards reads the calls the client recorded, their numbers as decimal text. The two role
 * tests get their session from WithRole and also read errlog.err in the working directory, where a
 * suppressed call leaves its name and arguments.
 */
#include "session/vantrel_user.h"

#include "session/application_role.h"
#include "support/log_lines.h"
#include "support/scripted_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using testsupport::ScriptedClient;

TEST(UserMessages, MessageBoxWithoutClientGivesMinusOne) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->UIMessageBox("text", "title", 0x30), -1);
    // There is no result to check here; with nobody to show the text, the call just has to return.
    session->ErrorMessageF("nobody sees %d", 1);
}

TEST(UserMessages, MessageBoxGoesToTheClient) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    CComPtr<ScriptedClient> client = ScriptedClient::Create();
    session->SetUserInteraction(client);
    // Answers are used up in order: the first box gets 6, the second the failing answer with
    // number 2, and the third finds none left and so gives -1.
    client->ScriptNumber("MessageBox", 6);
    ScriptedClient::Answer failed;
    failed.hr = E_FAIL;
    failed.number = 2;
    client->Script("MessageBox", failed);

    // The literal is split after \xdf because the following e is a hex digit and would be read as
    // part of the escape. The style 0x24 is recorded by the client as "36".
    EXPECT_EQ(session->UIMessageBox("Gr\xfc\xdf"
                                    "e",
                                    "Title", 0x24),
              6);
    EXPECT_EQ(session->UIMessageBox("again", nullptr, 0), 2) << "the result is not checked";
    EXPECT_EQ(session->UIMessageBox("unanswered", "t", 0), -1) << "the client set no result";

    const auto calls = client->CallsOf("MessageBox");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"Gr\xfc\xdf"
                                                       "e",
                                                       "Title", "36"}));
    // A null title reaches the client as an empty text.
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"again", "", "0"}));

    session->SetUserInteraction(nullptr);
    EXPECT_EQ(session->UIMessageBox("gone", "t", 0), -1);
    EXPECT_EQ(client->Calls().size(), 3u);
}

TEST(UserMessages, ErrorAndInfoMessagesAreTaskModalBoxesWithTheHeadline) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    CComPtr<ScriptedClient> client = ScriptedClient::Create();
    session->SetUserInteraction(client);

    session->ErrorMessageF("Folder %s: %d records", "ELEMENT", 3);
    // The text goes in as an argument, so its percent sign is not read as a format. The style 8256
    // is 0x2000 (task modal) plus 0x40 (information icon); the error box has 8208, which is 0x2000
    // plus 0x10.
    session->InfoMessageF("%s", "100% done");
    session->InfoMessageF("%s", std::string(9000, 'x').c_str());

    const auto calls = client->CallsOf("MessageBox");
    ASSERT_EQ(calls.size(), 3u);
    const std::string headline = session->GetProductInfo(0);
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{"Folder ELEMENT: 3 records", headline, "8208"}));
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"100% done", headline, "8256"}));
    EXPECT_EQ(calls[2].args[0], std::string(8191, 'x')) << "cut to 8191 characters";
}

// Gives an empty text when the log does not exist, so a search in it then fails with an empty log
// printed.
std::string ErrorLog() {
    std::ifstream in("errlog.err");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A session with a client whose role was decided from the options.
CComPtr<CVANTRELUser> WithRole(const char* options, CComPtr<ScriptedClient>& client) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    // The options have to be set first, since the role is initialised from the command line the
    // session holds.
    session->SetStartOptions(options);
    session->InitStartupEnvironment();
    session->GetApplicationRole()->Init(session->GetStartOptions().GetCommandLine());
    client = ScriptedClient::Create();
    session->SetUserInteraction(client);
    return session;
}

TEST(UserMessages, ReplicatorLogsMessageBoxesButStillAsksQuestions) {
    CComPtr<ScriptedClient> client;
    const CComPtr<CVANTRELUser> session = WithRole("\"vantrel\" -repl", client);
    // Both commands have an answer waiting, so the -1 below shows that the box never asked the
    // client, which would have given 6.
    client->ScriptNumber("MessageBox", 6);
    client->ScriptNumber("AskQuestion", 1);
    EXPECT_EQ(session->UIMessageBox("100% sure?", nullptr, 0x24), -1);
    EXPECT_EQ(session->UIAskQuestion("a", "b", "c", "q", "t"), 1);
    session->InfoMessageF("%s", "info 50%");
    EXPECT_TRUE(client->CallsOf("MessageBox").empty());
    EXPECT_EQ(client->CallsOf("AskQuestion").size(), 1u);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("Replicator is running, no UI command MessageBox(100% sure?, , 36) "
                       "available!"),
              std::string::npos)
        << log;
    // Code 10010 is also the one under which the job server test finds its four suppressed
    // commands.
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 10010), 1);
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 10011), 1);
    EXPECT_NE(log.find("info 50%"), std::string::npos);
}

TEST(UserMessages, RunningJobServerAsksNobody) {
    CComPtr<ScriptedClient> client;
    const CComPtr<CVANTRELUser> session = WithRole("\"vantrel\" -jobserver", client);
    session->GetApplicationRole()->SetJobServerRunning(true);
    // Starts with a text so that the check below shows the suppressed prompt clearing it.
    std::string answer = "previous";
    const char* items[] = {"a", "b"};
    struct Case {
        std::string line;
        long result;
    };
    // The rows make their session calls while the table is built, so the job server must already
    // be running here, and the log is read once afterwards with the lines of all four calls in it.
    const Case cases[] = {
        {"Jobserver is running, no UI command MessageBox(m, t, 16) available!",
         session->UIMessageBox("m", "t", 16)},
        {"Jobserver is running, no UI command AskQ(q, t) available!",
         session->UIAskQuestion("a", "b", "c", "q", "t")},
        {"Jobserver is running, no UI command StringPrompt(m, t, ok, no) available!",
         session->UIStringPromptX("m", "t", "ok", "no", answer)},
        {"Jobserver is running, no UI command Choice(..., t, q) available!",
         session->UIChoice(items, 2, "t", "q", 0)},
    };
    // Belongs to the table row by row: the suppressed string prompt gives 0, while the box and the
    // choice give -1.
    const long results[] = {-1, UI_ASKQ_ENUM_ERR, 0, -1};
    const std::string log = ErrorLog();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, results[i]) << cases[i].line;
        EXPECT_NE(log.find(cases[i].line), std::string::npos) << cases[i].line;
    }
    EXPECT_EQ(answer, "");
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 10010), 4);
    // Has to stand before the UICommand call, which does reach the client and is recorded there.
    EXPECT_TRUE(client->Calls().empty());
    // The others still call the client.
    EXPECT_EQ(session->UICommand(nullptr, nullptr, nullptr, "c", ""), -1);
    EXPECT_EQ(client->CallsOf("Command").size(), 1u);
}

} // namespace
