/*
 * Drives the session's dialog methods against a scripted client and checks both directions: the
 * arguments that reach the client and the result, buffer or session variable that the caller gets
 * back. Each case makes its own client and session, queues an answer under the client method's
 * name, calls the session and then reads the recorded call. The answer has to be queued before the
 * call that uses it. Methods that write into a caller's buffer are also tested with sizes that are
 * too small, and with failing answers that must leave the old text in place.
 */
#include "session/vantrel_user.h"
#include "support/scripted_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace {

using testsupport::Reply;
using testsupport::ScriptedClient;
using testsupport::WithClient;

// Buttons 6 and 1 give 1, buttons 2 to 5 give -1, and 7, an unknown button such as 99 or no button
// at all give 0. The type sent is 8227 for default button 1 and 256 more, 8483, for 2 and also for
// 0.
TEST(UserDialogs, AskYesNoCancelSendsTheDefaultButtonAndMapsTheAnswer) {
    struct Case {
        int defaultButton;
        // Empty when the client succeeds without naming a button.
        std::optional<LONG> button;
        std::string type;
        int result;
    };
    const Case cases[] = {
        {1, 6, "8227", 1},  {2, 6, "8483", 1},  {0, 1, "8483", 1},  {1, 7, "8227", 0},
        {1, 2, "8227", -1}, {1, 3, "8227", -1}, {1, 4, "8227", -1}, {1, 5, "8227", -1},
        {1, 99, "8227", 0}, {1, {}, "8227", 0},
    };
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        // Queued before the question, since the session asks the client at once and waits for the
        // answer.
        client->Script("MessageBox", Reply(S_OK, c.button));
        EXPECT_EQ(session->AskYesNoCancel("sure?", c.defaultButton), c.result);
        EXPECT_EQ(client->CallsOf("MessageBox")[0].args,
                  (std::vector<std::string>{"sure?", session->GetProductInfo(0), c.type}));
    }
    // Without a client the result is 0, which a caller cannot tell from the answer of button 7.
    EXPECT_EQ(CVANTRELUser::Create()->AskYesNoCancel("nobody", 1), 0);
}

TEST(UserDialogs, StringPromptToBufferFillsTheBufferByResult) {
    struct Case {
        // The size told to the method; it may be smaller than the real 16 bytes but must not
        // exceed them.
        int size;
        ScriptedClient::Answer answer;
        int result;
        std::string buffer;
    };
    // Size 5 keeps four characters and the terminator, so "eighteen" becomes "eigh" and still
    // counts as an answer, 1. A blank answer gives 0 and empties the buffer; a failed call gives
    // -1 and leaves "old".
    const Case cases[] = {
        {5, Reply(S_OK, {}, "eighteen"), 1, "eigh"},
        {16, Reply(S_OK, {}, "eighteen"), 1, "eighteen"},
        {16, Reply(S_OK, {}, " "), 0, ""},
        {16, Reply(E_FAIL, {}, "x"), -1, "old"},
    };
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        client->Script("StringPromptX", c.answer);
        char buffer[16] = "old";
        // Fills everything behind "old" and its terminator with 'z', so that the loop below can
        // tell bytes the method zeroed from bytes it left alone.
        std::memset(buffer + 4, 'z', sizeof buffer - 4);
        EXPECT_EQ(session->StringPromptToBuffer("name?", buffer, c.size), c.result);
        // strnlen stops at the end of the array, so a missing terminator shows up as a wrong text
        // and not as a read past the buffer.
        EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), c.buffer);
        // After an answer the rest of the given size must be zero: for "eigh" in 5 bytes that is
        // index 4, for the blank answer all 16 bytes.
        if (c.result >= 0) {
            for (int i = static_cast<int>(c.buffer.size()); i < c.size; ++i)
                EXPECT_EQ(buffer[i], '\0') << i;
        }
        // The buffer is input as well: its old text goes to the client as the last argument.
        EXPECT_EQ(client->CallsOf("StringPromptX")[0].args.back(), "old");
    }
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    char one[1] = {'q'};
    // A null buffer or a size of 0 gives -2, apart from the -1 of a failed prompt, and the byte
    // behind a zero size stays untouched.
    EXPECT_EQ(session->StringPromptToBuffer("m", nullptr, 5), -2);
    EXPECT_EQ(session->StringPromptToBuffer("m", one, 0), -2);
    EXPECT_EQ(one[0], 'q');
}

TEST(UserDialogs, FileDialogToBufferSplitsThePathAndCopiesTheChoice) {
    struct Case {
        int size;
        ScriptedClient::Answer answer;
        int result;
        std::string buffer;
    };
    // "/dir/sub/report.txt" has 19 characters and just fits into 20 bytes with its terminator. The
    // choice "/data/a-longer-name.csv" has 23 and would need 24, so the result is -2 and the
    // buffer keeps the old path instead of a cut one.
    const Case cases[] = {
        {64, Reply(S_OK, {}, "/data/new.csv"), 0, "/data/new.csv"},
        {20, Reply(S_OK, {}, "/data/a-longer-name.csv"), -2, "/dir/sub/report.txt"},
        {64, Reply(S_OK, {}, ""), -1, "/dir/sub/report.txt"},
        {64, Reply(E_FAIL), -1, "/dir/sub/report.txt"},
    };
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        client->Script("FileDialog", c.answer);
        char buffer[64] = "/dir/sub/report.txt";
        EXPECT_EQ(session->SaveAsDialog(buffer, c.size, "save", true), c.result);
        EXPECT_EQ(std::string(buffer), c.buffer);
        // The buffer's path goes out in three parts, folder, name and extension without its dot,
        // with the slashes of the folder turned into backslashes.
        EXPECT_EQ(client->CallsOf("FileDialog")[0].args,
                  (std::vector<std::string>{"\\dir\\sub", "report", "txt", "save", "16", ""}));
    }
    CComPtr<ScriptedClient> client;
    const CComPtr<CVANTRELUser> session = WithClient(client);
    char buffer[8] = "";
    EXPECT_EQ(session->OpenFileDialog(nullptr, 8, "m"), -1);
    EXPECT_EQ(session->OpenFileDialog(buffer, 0, "m"), -1);
    // No answer is queued here, which ends like a dialog without a choice. The recorded flag is 1
    // for opening, where saving sent 16 above.
    EXPECT_EQ(session->OpenFileDialog(buffer, 8, "m"), -1);
    EXPECT_EQ(client->CallsOf("FileDialog")[0].args[4], "1");
}

TEST(UserDialogs, GetNewFileNameAsksOnlyForATakenName) {
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // first case looks for it.
    std::ofstream("taken.csv") << "x";
    struct Case {
        const char* name;
        const char* extension;
        int size;
        int result;
        std::string after;
        size_t dialogs;
    };
    // The name is trimmed and its extension replaced by the given one, which may come with a dot,
    // without it or as part of a path. An empty name with an extension becomes "0". The dialog
    // opens for an existing file or when name and extension are both empty. In the last case
    // "report.csv" needs 11 bytes but has 10, so the result is -2 and the buffer stays.
    const Case cases[] = {
        {"  report ", ".csv", 32, 0, "report.csv", 0},
        {"report.txt", "dir/list.csv", 32, 0, "report.csv", 0},
        {"report", "csv", 32, 0, "report.csv", 0},
        {"", ".csv", 32, 0, "0.csv", 0},
        {"plain", "", 32, 0, "plain", 0},
        {"taken", ".csv", 32, 0, "chosen.csv", 1},
        {"", "", 32, 0, "chosen.csv", 1},
        {"report", ".csv", 10, -2, "report", 0},
    };
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        // Scripted for every case; the number of dialogs shows whether the answer was used.
        client->ScriptText("FileDialog", "chosen.csv");
        char buffer[32] = {};
        std::strcpy(buffer, c.name);
        EXPECT_EQ(session->GetNewFileName(buffer, c.size, c.extension), c.result) << c.name;
        EXPECT_EQ(std::string(buffer), c.after) << c.name;
        EXPECT_EQ(client->CallsOf("FileDialog").size(), c.dialogs) << c.name;
    }
}

// The argument starts with the variable's name; what follows is the start folder, trimmed and
// freed of single or double quotes. The chosen folder becomes the variable's value.
TEST(UserDialogs, SelectDirectorySetsTheSessionVariable) {
    struct Case {
        const char* argument;
        std::string startPath;
    };
    const Case cases[] = {{"DIR", ""},
                          {"DIR   /start/here  ", "/start/here"},
                          {"DIR '/a b'", "/a b"},
                          {"DIR \"/c d\"", "/c d"}};
    for (const Case& c : cases) {
        CComPtr<ScriptedClient> client;
        const CComPtr<CVANTRELUser> session = WithClient(client);
        client->ScriptText("FileDialog", "/chosen");
        EXPECT_EQ(session->SelectDirectoryDialog(c.argument, "pick"), 0);
        EXPECT_EQ(session->GetEnvString("DIR"), "/chosen");
        EXPECT_EQ(client->CallsOf("FileDialog")[0].args,
                  (std::vector<std::string>{c.startPath, "", "", "pick", "32", ""}));
    }
    CComPtr<ScriptedClient> client;
    const CComPtr<CVANTRELUser> session = WithClient(client);
    EXPECT_EQ(session->SelectDirectoryDialog("", "m"), -1);
    EXPECT_EQ(session->SelectDirectoryDialog(nullptr, "m"), -1);
    // A failed dialog must not set the variable; this session has not set DIR before, so it still
    // reads as empty.
    client->Script("FileDialog", Reply(E_FAIL));
    EXPECT_EQ(session->SelectDirectoryDialog("DIR", "m"), -1);
    EXPECT_EQ(session->GetEnvString("DIR"), "");
}

TEST(UserDialogs, ClientCommandsByName) {
    CComPtr<ScriptedClient> client;
    const CComPtr<CVANTRELUser> session = WithClient(client);
    // One number is queued and the first command takes it; the later commands get no number, which
    // is why their results are -1.
    client->ScriptNumber("Command", 4);
    EXPECT_EQ(session->OpenJobServerDialog(), 4);
    session->ShowJobServerStatus("busy");
    EXPECT_EQ(session->OpenExtendedSearchDialog("filter", nullptr), -1);
    EXPECT_EQ(session->ShowFolderStructure(3), -1);
    // These two fail without sending a command, as the count of four calls below confirms.
    EXPECT_EQ(session->ShowFolderBar(3), E_FAIL);
    EXPECT_EQ(session->CheckRootViewHeader(), E_FAIL);
    const auto calls = client->CallsOf("Command");
    ASSERT_EQ(calls.size(), 4u);
    // The texts are compared exactly, including the two spaces before the folder number.
    const std::vector<std::vector<std::string>> sent = {
        {"OpenDlgJobserver", ""},
        {"STATUSMSGJOBSERVER", "busy"},
        {"OpenDlgExtendedSearch", "filter"},
        {"ShowFolderStructure", "NavigationContainer  3"}};
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(calls[i].args, sent[i]);
}

} // namespace
