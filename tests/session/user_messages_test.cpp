#include "session/vantrel_user.h"

#include "support/scripted_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ScriptedClient;

TEST(UserMessages, MessageBoxWithoutClientGivesMinusOne) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->UIMessageBox("text", "title", 0x30), -1);
    session->ErrorMessageF("nobody sees %d", 1);
}

TEST(UserMessages, MessageBoxGoesToTheClient) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    CComPtr<ScriptedClient> client = ScriptedClient::Create();
    session->SetUserInteraction(client);
    client->ScriptNumber("MessageBox", 6);
    ScriptedClient::Answer failed;
    failed.hr = E_FAIL;
    failed.number = 2;
    client->Script("MessageBox", failed);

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

} // namespace
