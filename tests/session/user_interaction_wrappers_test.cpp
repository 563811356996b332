/*
 * Tests the thin UI wrappers of the session, which turn plain C++ arguments into calls on an
 * IUserInteraction client and turn its replies back into numbers and texts. The first test fixes
 * what each wrapper returns while no client is set; the others script a client, make the call and
 * compare result, output text and recorded arguments. The failure value differs by wrapper, and
 * some wrappers keep the caller's text on failure while others empty it, so the tables spell out
 * both. A hand-written client at the end changes the process's working directory to show that the
 * wrappers restore it.
 */
#include "platform/com/com_object.h"
#include "session/vantrel_user.h"
#include "support/scripted_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using testsupport::Reply;
using testsupport::ScriptedClient;
using testsupport::WithClient;
namespace fs = std::filesystem;

// The values are not uniform: most wrappers give -1, the string prompt 0, the file dialog -10 and
// the notification E_NOINTERFACE. Callers may depend on the difference.
TEST(UserInteractionWrappers, EveryWrapperHasItsFixedResultWithoutAClient) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    std::string text = "kept";
    const char* items[] = {"a", "b"};
    EXPECT_EQ(session->UIOpenArchive("cfg", nullptr), -1);
    EXPECT_EQ(session->UICloseArchive(nullptr), -1);
    EXPECT_EQ(session->UIEditRecord("t", "cfg", nullptr, true), -1);
    EXPECT_EQ(session->UISetStatusBar("s", "db", "u", true), -1);
    EXPECT_EQ(session->UIMessageBox("m", "t", 0), -1);
    EXPECT_EQ(session->UIAskQuestion("a", "b", "c", "q", "t"), UI_ASKQ_ENUM_ERR);
    // 0 is also the result for a blank reply, so a missing client looks like an empty answer here.
    EXPECT_EQ(session->UIStringPromptX("m", "t", "ok", "cancel", text), 0);
    EXPECT_EQ(text, "") << "the answer is emptied";
    EXPECT_EQ(session->UIChoice(items, 2, "t", "q", 0), -1);
    EXPECT_EQ(session->UIFileDialog("p", "n", "e", "m", UI_FDF_OpenExisting, text), -10);
    EXPECT_EQ(session->UICommand(nullptr, nullptr, nullptr, "c", "a"), -1);
    EXPECT_EQ(session->UISubstitute(nullptr, nullptr, nullptr, "c", "a", text), -1);
    EXPECT_EQ(session->UINotifyAction(1, nullptr, 2), E_NOINTERFACE);
}

TEST(UserInteractionWrappers, PassBooleansAndTextsAndReturnTheClientsResult) {
    CComPtr<ScriptedClient> client;
    const CComPtr<CVANTRELUser> session = WithClient(client);
    // The client's own HRESULT comes back unchanged, E_FAIL and not the -1 that stands for a
    // missing client.
    client->Script("OpenArchive", Reply(E_FAIL));
    EXPECT_EQ(session->UIOpenArchive(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(session->UIEditRecord("t", "cfg", nullptr, true), S_OK);
    EXPECT_EQ(session->UISetStatusBar("s", "db", "u", true), S_OK);
    client->ScriptNumber("AskQuestion", 2);
    EXPECT_EQ(session->UIAskQuestion("a", "b", "c", "q", "t"), 2);
    // A null configuration name reaches the client as an empty text.
    EXPECT_EQ(client->CallsOf("OpenArchive")[0].args, (std::vector<std::string>{""}));
    // The same true arrives in two forms: EditRecord gets -1, which is VARIANT_TRUE, and
    // SetStatusBar gets 1.
    EXPECT_EQ(client->CallsOf("EditRecord")[0].args.back(), "-1");
    EXPECT_EQ(client->CallsOf("SetStatusBar")[0].args.back(), "1");
}

TEST(UserInteractionWrappers, StringPromptShowsThePreviousAnswerAndJudgesTheReply) {
    struct Case {
        ScriptedClient::Answer answer;
        int result;
        std::string after;
    };
    // 1 needs S_OK and a text that is not blank. A blank text gives 0 but is still handed over as
    // it came, spaces included. Anything other than S_OK, S_FALSE too, gives -1 and drops the text
    // that came with it.
    const Case cases[] = {
        {Reply(S_OK, {}, "new text"), 1, "new text"},
        {Reply(S_OK, {}, "   "), 0, "   "},
        {Reply(S_OK, {}, ""), 0, ""},
        {Reply(S_OK, {}, {}, true), 0, ""},
        {Reply(E_FAIL, {}, "ignored"), -1, ""},
        {Reply(S_FALSE, {}, "ignored"), -1, ""},
    };
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        client->Script("StringPromptX", c.answer);
        // The old answer goes to the client as the last argument and is gone afterwards even when
        // the call fails, so a caller who wants it back has to keep a copy.
        std::string answer = "previous";
        EXPECT_EQ(session->UIStringPromptX("m", "t", "OK", "Cancel", answer), c.result);
        EXPECT_EQ(answer, c.after);
        EXPECT_EQ(client->CallsOf("StringPromptX")[0].args,
                  (std::vector<std::string>{"m", "t", "OK", "Cancel", "previous"}));
    }
}

// A start outside the items preselects nothing: the client starts at the nearest item and is
// told so.
TEST(UserInteractionWrappers, ChoiceClampsTheStartAndChecksTheIndex) {
    struct Case {
        LONG start;
        ScriptedClient::Answer answer;
        std::string sentStart;
        LONG result;
        // The cases with a start inside the items leave this out; those with a clamped start set
        // it to "0".
        std::string sentPreselected = "-1"; // VARIANT_TRUE
    };
    // With three items a start of 7 is sent as 2 and -4 as 0, both marked as not preselected. An
    // answer of 3 is one past the last index and gives -1, as do an answer of -1 and a failed
    // call.
    const Case cases[] = {
        {7, Reply(S_OK, 1), "2", 1, "0"}, {-4, Reply(S_OK, 0), "0", 0, "0"},
        {0, Reply(S_OK, 0), "0", 0},      {-1, Reply(S_OK, -1), "0", -1, "0"},
        {1, Reply(S_OK, 3), "1", -1},     {1, Reply(S_OK, -1), "1", -1},
        {1, Reply(E_FAIL, 1), "1", -1},
    };
    const char* items[] = {"one", "two", "three"};
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        client->Script("Choice", c.answer);
        EXPECT_EQ(session->UIChoice(items, 3, "t", "q", c.start), c.result) << c.start;
        // The items travel as one text, each ended by a line break, with one more line break
        // closing the list.
        EXPECT_EQ(client->CallsOf("Choice")[0].args,
                  (std::vector<std::string>{"one\ntwo\nthree\n\n", "t", "q", c.sentStart,
                                            c.sentPreselected}))
            << c.start;
    }
}

// A client that offers only IUserInteraction gets its Choice, with the start alone, and its answer
// counts.
TEST(UserInteractionWrappers, AClientWithoutThePreselectionGetsTheTablesChoice) {
    struct Case {
        LONG start;
        LONG answer;
        std::string sentStart;
    };
    // The start is clamped as in the test above, 5 to 2 and -1 to 0, but this client cannot be
    // told that it was.
    const Case kCases[] = {{1, 2, "1"}, {-1, 0, "0"}, {5, 1, "2"}};
    const char* items[] = {"one", "two", "three"};
    for (const Case& c : kCases) {
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        // The argument false makes the scripted client withhold the interface with the
        // preselection.
        const CComPtr<ScriptedClient> client = ScriptedClient::Create(false);
        session->SetUserInteraction(client);
        client->ScriptNumber("Choice", c.answer);
        EXPECT_EQ(session->UIChoice(items, 3, "t", "q", c.start), c.answer) << c.start;
        // Exactly one call: the user must not be asked twice. ASSERT, because the call is indexed
        // next.
        ASSERT_EQ(client->CallsOf("Choice").size(), 1u) << c.start;
        // Four arguments here, where the client with the preselection records five.
        EXPECT_EQ(client->CallsOf("Choice")[0].args,
                  (std::vector<std::string>{"one\ntwo\nthree\n\n", "t", "q", c.sentStart}))
            << c.start;
    }
}

TEST(UserInteractionWrappers, FileDialogChecksFlagsAndTheChosenPath) {
    struct Case {
        LONG flags;
        ScriptedClient::Answer answer;
        LONG result;
        std::string path;
    };
    // Only a path that is not blank gives 0. A blank path gives -1 but still replaces the caller's
    // text, while a reply without text or a failed call keeps "old". Flags that are not one of the
    // known kinds, such as 3 or 0, give -2.
    const Case cases[] = {
        {UI_FDF_OpenExisting, Reply(S_OK, {}, "/tmp/a.txt"), 0, "/tmp/a.txt"},
        {UI_FDF_SelectDirectory, Reply(S_OK, {}, "  "), -1, "  "},
        {UI_FDF_SaveAs, Reply(S_OK, {}, {}, true), -1, "old"},
        {UI_FDF_SaveAs, Reply(E_FAIL, {}, "x"), -1, "old"},
        {3, {}, -2, "old"},
        {0, {}, -2, "old"},
        {UI_FDF_ERROR, {}, -2, "old"},
    };
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        client->Script("FileDialog", c.answer);
        std::string path = "old";
        EXPECT_EQ(session->UIFileDialog("p", "n", "e", "m", c.flags, path), c.result) << c.flags;
        EXPECT_EQ(path, c.path);
        // Wrong flags are turned away before the client is asked, so no dialog opens.
        EXPECT_EQ(client->CallsOf("FileDialog").size(), c.result == -2 ? 0u : 1u);
    }
}

TEST(UserInteractionWrappers, CommandResultsAndMinus999) {
    struct Case {
        ScriptedClient::Answer answer;
        LONG result;
    };
    // -999 is the one number that survives a failing HRESULT; a 5 with E_FAIL becomes -1. Success
    // without a number gives -1 as well, so a client has to fill in its result.
    const Case cases[] = {{Reply(S_OK, 5), 5},
                          {Reply(E_FAIL, -999), -999},
                          {Reply(E_FAIL, 5), -1},
                          {Reply(E_FAIL), -1},
                          {Reply(S_OK), -1}};
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        client->Script("Command", c.answer);
        EXPECT_EQ(session->UICommand(nullptr, nullptr, nullptr, "Cmd", "Arg"), c.result);
    }
}

TEST(UserInteractionWrappers, SubstituteGivesTheClientsText) {
    CComPtr<ScriptedClient> client;
    const CComPtr<CVANTRELUser> session = WithClient(client);
    // The three answers are queued under one name and used up in this order, one for each call
    // below.
    client->ScriptText("Substitute", "5.7");
    client->Script("Substitute", Reply(S_OK, {}, {}, true));
    client->Script("Substitute", Reply(E_FAIL, {}, "x"));
    std::string text = "old";
    EXPECT_EQ(session->UISubstitute(nullptr, nullptr, nullptr, "GETVERSION", "", text), 0);
    EXPECT_EQ(text, "5.7");
    // Success without a text empties the caller's string and still counts as 0.
    EXPECT_EQ(session->UISubstitute(nullptr, nullptr, nullptr, "X", "", text), 0);
    EXPECT_EQ(text, "");
    // Set anew because the call before emptied it; otherwise the check that a failure keeps the
    // text would prove nothing.
    text = "kept";
    EXPECT_EQ(session->UISubstitute(nullptr, nullptr, nullptr, "X", "", text), -1);
    EXPECT_EQ(text, "kept");
}

// A client whose Command, FileDialog and Substitute move to another directory and answer.
class WanderingClient : public platform::com::ComObject<WanderingClient, IUserInteraction> {
public:
    // The interface demands all of its methods; those that do not move merely succeed and leave
    // their output values unset.
    HRESULT OpenArchive(BSTR, IRecordBuffer*) override { return S_OK; }
    HRESULT CloseArchive(IViewBase*) override { return S_OK; }
    HRESULT EditRecord(BSTR, BSTR, IRecordBuffer*, VARIANT_BOOL) override { return S_OK; }
    HRESULT SetStatusBar(BSTR, BSTR, BSTR, VARIANT_BOOL) override { return S_OK; }
    HRESULT MessageBox(BSTR, BSTR, LONG, LONG*) override { return S_OK; }
    HRESULT AskQuestion(BSTR, BSTR, BSTR, BSTR, BSTR, UI_ASKQ_ENUM*) override { return S_OK; }
    HRESULT StringPromptX(BSTR, BSTR, BSTR, BSTR, BSTR*) override { return S_OK; }
    HRESULT Choice(BSTR, BSTR, BSTR, LONG, LONG*) override { return S_OK; }
    // The text is allocated here and belongs to the caller, as COM has it for output strings.
    HRESULT FileDialog(BSTR, BSTR, BSTR, BSTR, UI_FILE_DIALOG_FLAG, BSTR* retval) override {
        *retval = SysAllocString(u"chosen");
        return Wander();
    }
    HRESULT Command(IVantrelFolder*, IVantrelSelection*, IRecordBuffer*, BSTR, BSTR,
                    LONG* retval) override {
        *retval = 0;
        return Wander();
    }
    HRESULT NotifyAction(LONG, BSTR, LONG) override { return S_OK; }
    // Reports success without touching the output, so the wrapper has to start from an empty BSTR
    // of its own.
    HRESULT Substitute(IVantrelFolder*, IVantrelSelection*, IRecordBuffer*, BSTR, BSTR,
                       BSTR*) override {
        return Wander();
    }

private:
    // The path is relative, so the move works only from the folder that holds "elsewhere". If a
    // wrapper did not restore the directory, the next call would fail here and its result would no
    // longer be 0.
    static HRESULT Wander() { return chdir("elsewhere") == 0 ? S_OK : E_FAIL; }
};

TEST(UserInteractionWrappers, TheWorkingDirectoryIsRestoredAfterTheClientChangedIt) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    CComPtr<WanderingClient> client(new WanderingClient);
    session->SetUserInteraction(client);
    const fs::path start = fs::current_path();
    // Has to exist before the first call, or the client could not move and would answer E_FAIL.
    fs::create_directory("elsewhere");
    std::string text;
    EXPECT_EQ(session->UICommand(nullptr, nullptr, nullptr, "c", "a"), 0);
    // Checked after each call, because the working directory belongs to the whole process and a
    // later relative path would go astray.
    EXPECT_EQ(fs::current_path(), start);
    EXPECT_EQ(session->UIFileDialog("", "", "", "", UI_FDF_OpenExisting, text), 0);
    EXPECT_EQ(fs::current_path(), start);
    EXPECT_EQ(session->UISubstitute(nullptr, nullptr, nullptr, "c", "a", text), 0);
    EXPECT_EQ(fs::current_path(), start);
}

} // namespace
