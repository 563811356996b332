/*
 * Checks two services of a session: the record of the last process started, which is tied to the
 * session's environment, and the commands passed on to the client. No database login is needed for
 * either.
 */
#include "session/vantrel_user.h"

#include "support/scripted_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CVANTRELUserProcess, RecordMadeOnceWithTheEnvironment) {
    const CComPtr<CVANTRELUser> user = CVANTRELUser::Create();
    LastCreatedProcess* record = user->GetLastCreatedProcess();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(user->GetLastCreatedProcess(), record);
    // The name given to the record shows up in the session's environment, so the two must stay
    // connected.
    record->Set(nullptr, 0, nullptr, 0, "tool");
    EXPECT_EQ(user->GetEnvironment().get("STARTED_PROCESSNAME").value_or(""), "tool");
}

TEST(CVANTRELUserProcess, UICommandCallsTheClient) {
    const CComPtr<CVANTRELUser> user = CVANTRELUser::Create();
    // With no client set the call yields -1 and is not logged anywhere.
    EXPECT_EQ(user->UICommand(nullptr, nullptr, nullptr, "DDEServExist", "'a' 'b'"), -1);
    auto client = testsupport::ScriptedClient::Create();
    user->SetUserInteraction(client);
    client->ScriptNumber("Command", 1);
    EXPECT_EQ(user->UICommand(nullptr, nullptr, nullptr, "DDEServExist", "'a' 'b'"), 1);
    // The reply carries a 5 beside the failure code. The failure wins, and the caller gets -1.
    client->Script("Command", {E_FAIL, 5, std::nullopt});
    EXPECT_EQ(user->UICommand(nullptr, nullptr, nullptr, "x", ""), -1);
    EXPECT_EQ(client->CallsOf("Command")[0].args,
              (std::vector<std::string>{"DDEServExist", "'a' 'b'"}));
}

} // namespace
