// "___AskQ" with the scripted client: which words become the labels and the question, when the
// client is asked or only informed, and what the result variable gets.
#include "script/qelenv.h"
#include "session/vantrel_user.h"
#include "support/scripted_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::ScriptedClient;

struct Case {
    const char* argument;
    std::optional<LONG> answer; // the client's button, when it is asked
    int want;
    const char* method;             // the client's method called, "" for none
    std::vector<std::string> shown; // its texts: labels, question (AskQuestion) or message
    const char* stored;             // RES afterwards, "(unset)" when untouched
};

TEST(AskQTest, LabelsQuestionAndResultVariable) {
    const Case kCases[] = {
        {"\"Delete the file?\" RES Yes No Cancel",
         1,
         1,
         "AskQuestion",
         {"Yes", "No", "Cancel", "Delete the file?"},
         "1"},
        {"Continue? RES Yes No", 0, 0, "AskQuestion", {"Yes", "No", "", "Continue?"}, "0"},
        {"Continue? RES Yes No", 2, 2, "AskQuestion", {"Yes", "No", "", "Continue?"}, "2"},
        {"Continue? RES Yes No", 7, -1, "AskQuestion", {"Yes", "No", "", "Continue?"}, "-1"},
        {"Continue? RES Yes No",
         UI_ASKQ_ENUM_ERR,
         -1,
         "AskQuestion",
         {"Yes", "No", "", "Continue?"},
         "-1"},
        // One label: an information, result 0.
        {"\"All done.\" RES OK", std::nullopt, 0, "MessageBox", {"All done."}, "0"},
        // No question or no first label: nobody is asked.
        {"\"\" RES Yes No", std::nullopt, -1, "", {}, "-1"},
        {"Question RES", std::nullopt, -1, "", {}, "-1"},
        {"", std::nullopt, -1, "", {}, "(unset)"},
        // Each word is substituted and trimmed on its own.
        {"\"  $(WHO), go on?  \" RES \"$(YES) \" No",
         0,
         0,
         "AskQuestion",
         {"Ja", "No", "", "Maier, go on?"},
         "0"},
        {"Continue? $(UNSET_NAME) Yes No",
         1,
         1,
         "AskQuestion",
         {"Yes", "No", "", "Continue?"},
         "(unset)"},
        // Parentheses hold a word together and stay; an unclosed quote takes the rest.
        {"(a b) RES Yes No", 1, 1, "AskQuestion", {"Yes", "No", "", "(a b)"}, "1"},
        {"\"open RES Yes No", std::nullopt, -1, "", {}, "(unset)"},
        // A variable the environment refuses keeps nothing; the answer still counts.
        {"Continue? \"=\" Yes No", 1, 1, "AskQuestion", {"Yes", "No", "", "Continue?"}, "(unset)"},
    };
    for (const Case& c : kCases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = testsupport::WithClient(client);
        session->GetEnvironment().put("WHO=Maier");
        session->GetEnvironment().put("YES=Ja");
        if (c.answer)
            client->ScriptNumber("AskQuestion", *c.answer);
        EXPECT_EQ(session->CallInternalFunction(nullptr, "___AskQ", c.argument, nullptr), c.want)
            << c.argument;
        EXPECT_EQ(session->GetEnvironment().get("RES").value_or("(unset)"), c.stored) << c.argument;
        const std::vector<ScriptedClient::Call> calls = client->Calls();
        if (c.method[0] == '\0') {
            EXPECT_TRUE(calls.empty()) << c.argument;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.argument;
        EXPECT_EQ(calls[0].method, c.method) << c.argument;
        std::vector<std::string> shown(calls[0].args.begin(),
                                       calls[0].args.begin() +
                                           static_cast<std::ptrdiff_t>(c.shown.size()));
        EXPECT_EQ(shown, c.shown) << c.argument;
        if (calls[0].method == "AskQuestion") {
            EXPECT_EQ(calls[0].args[4], session->GetProductInfo(0)) << "the headline as title";
        }
    }
}

TEST(AskQTest, WithoutAClientNobodyAnswers) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->CallInternalFunction(nullptr, "___AskQ", "Continue? RES Yes No", nullptr),
              -1);
    EXPECT_EQ(session->GetEnvironment().get("RES").value_or("(unset)"), "-1");
}

} // namespace
