// The built-in functions that ask the client, with the scripted client and no database: the
// status line, the folder views, the directory dialog, the question with its own results, the
// reports, the printer, the information dialog, the help file and the web view, with what each
// sends and what it gives back.
#include "dataobjects/named_record_buffer.h"
#include "functions/framework/framework_support.h"
#include "platform/com/message_box.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "support/scripted_client.h"
#include "support/selection_double.h"
#include "support/temp_dir.h"
#include "support/view_double.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::LogMessages;
using testsupport::Reply;
using testsupport::ScriptedClient;
using Args = std::vector<std::string>;

// Gives each test a session of its own, joined to a scripted client that records what it is sent
// and returns the answers a test has scripted. A test scripts an answer where it needs one, runs a
// built-in through Call, then compares the result and the recorded arguments. The answer has to be
// scripted before the call that uses it, and ClearCalls drops older records so that a count
// belongs to one step.
class ClientFuncsTest : public testing::Test {
protected:
    void SetUp() override {
        // m_client is empty until this call, which takes it as its argument and fills it; a test
        // that used it earlier would go through a null pointer.
        m_session = testsupport::WithClient(m_client);
        m_context.setCU(m_session.p);
        // Tests write $(WHO) where they check substitution: "$(WHO) is here" has to reach the
        // client as "Maier is here".
        m_session->GetEnvironment().put("WHO=Maier");
    }
    // With tagged false the built-in gets a null context, which the functions tried this way
    // refuse with -1. The text is handed on unchanged: mostly a call-source keyword, but the
    // dialog's title for ___SelectDirectory.
    int Call(const char* name, const char* argument, const char* text = nullptr,
             bool tagged = true) {
        return m_session->CallInternalFunction(tagged ? &m_context : nullptr, name, argument, text);
    }
    // The arguments of every call of the method, in order.
    std::vector<Args> Sent(const char* method) const {
        // The argument lists are copied, so the result stays valid after a later ClearCalls.
        std::vector<Args> sent;
        for (const ScriptedClient::Call& call : m_client->CallsOf(method))
            sent.push_back(call.args);
        return sent;
    }

    // Members are destroyed in reverse order: the context goes before the session whose plain
    // pointer it was given, and the session before this reference to the client.
    CComPtr<ScriptedClient> m_client;
    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
};

TEST_F(ClientFuncsTest, StatusBarPassesStatesAndSubstitutesTexts) {
    struct Case {
        const char* argument;
        const char* text; // the call-source keyword, or null
        int want;
        const char* shown; // the status text sent, null: nothing sent
    };
    // Leading blanks and enclosing quotes are dropped and variables substituted before the text
    // goes out. With check_cond3 the client gets "3" in place of "Ready"; check_cond1 and
    // PopUpMenu are refused with -1 before anything is sent; a text that is no keyword leaves the
    // call an ordinary one.
    const Case kCases[] = {
        {"0", nullptr, 0, "0"},
        {"  3", nullptr, 0, "3"},
        {"4", nullptr, 0, "4"},
        {"12", nullptr, 0, "12"},
        {"  Ready", nullptr, 0, "Ready"},
        {"\"$(WHO) is here\"", nullptr, 0, "Maier is here"},
        {"'single'", nullptr, 0, "single"},
        {"", nullptr, 0, ""},
        {"Ready", "check_cond3", 0, "3"},
        {"Ready", "check_cond1", -1, nullptr},
        {"Ready", "PopUpMenu", -1, nullptr},
        {"Ready", "any other text", 0, "Ready"},
    };
    for (const Case& c : kCases) {
        m_client->ClearCalls();
        EXPECT_EQ(Call("___StatusBar", c.argument, c.text), c.want) << c.argument;
        // One expected call is one list of four arguments. A refused row expects an empty outer
        // list, so the comparison below also proves that nothing was sent.
        const std::vector<Args> want =
            c.shown ? std::vector<Args>{{c.shown, "", "", "1"}} : std::vector<Args>{};
        EXPECT_EQ(Sent("SetStatusBar"), want) << c.argument;
    }
    // The client's answer is the result; the state asks for the checked mark with "3".
    m_client->Script("SetStatusBar", Reply(S_FALSE));
    // S_FALSE is 1, so the client's answer comes back unchanged; in the condition check that
    // follows, the same answer turns into the checked bit.
    EXPECT_EQ(Call("___StatusBar", "Ready"), 1);
    m_client->Script("SetStatusBar", Reply(S_FALSE));
    EXPECT_EQ(m_session->CheckInternalFunctionCondition(&m_context, "___StatusBar", "x"),
              CPublicFuncVTL::kStateCondition3 | CPublicFuncVTL::kStateChecked |
                  CPublicFuncVTL::kStateNotForWebServer);
}

TEST_F(ClientFuncsTest, StatusBarWithoutAClientHasNothingToSet) {
    // Create alone joins no client to the session, unlike WithClient in the fixture.
    const CComPtr<CVANTRELUser> alone = CVANTRELUser::Create();
    VTL_DB_WD context;
    context.setCU(alone.p);
    // The cast gives both list elements the type const char*; with a bare nullptr the compiler
    // could not deduce one element type for the loop.
    for (const char* text : {static_cast<const char*>(nullptr), "check_cond3"})
        EXPECT_EQ(alone->CallInternalFunction(&context, "___StatusBar", "Importing", text), 0);
    // The refusal of check_cond2 does not depend on a client: it stays -1 where the ordinary call
    // and check_cond3 answer 0.
    EXPECT_EQ(alone->CallInternalFunction(&context, "___StatusBar", "x", "check_cond2"), -1);
}

TEST_F(ClientFuncsTest, FolderViewsTakeTheModeNumber) {
    struct Case {
        const char* argument;
        const char* text;
        int want;
        const char* sent; // the structure command's argument, null: nothing sent
    };
    // Modes 0 to 3 are accepted and an empty argument counts as 0. 4, -1 and a number too long for
    // an integer are refused rather than clipped into the range. check_cond3 asks with mode 3
    // whatever the argument says, so "1" is sent as 3.
    const Case kCases[] = {
        {"", nullptr, 7, "NavigationContainer  0"},
        {"  2", nullptr, 7, "NavigationContainer  2"},
        {"3", nullptr, 7, "NavigationContainer  3"},
        // Text that is no number counts as no number.
        {"abc", nullptr, 7, "NavigationContainer  0"},
        {"4", nullptr, -1, nullptr},
        {"-1", nullptr, -1, nullptr},
        {"99999999999999999999", nullptr, -1, nullptr},
        {"1", "check_cond3", 7, "NavigationContainer  3"},
        {"1", "check_cond2", -1, nullptr},
        {"1", "FromToolBox", -1, nullptr},
    };
    for (const Case& c : kCases) {
        // The log file outlives a call, so it is removed per row; otherwise the count of 3120
        // lines would include those of earlier rows.
        std::remove("errlog.err");
        m_client->ClearCalls();
        // The 7 lies outside the modes, so finding it as the result shows that the client's number
        // is passed through and not the mode.
        if (c.sent)
            m_client->ScriptNumber("Command", 7);
        EXPECT_EQ(Call("___FolderStructure", c.argument, c.text), c.want) << c.argument;
        const std::vector<Args> want =
            c.sent ? std::vector<Args>{{"ShowFolderStructure", c.sent}} : std::vector<Args>{};
        EXPECT_EQ(Sent("Command"), want) << c.argument;
        // Only a bad argument is logged. A refused call source also answers -1 but leaves no line,
        // hence the test for a null text.
        const bool wrong = c.want == -1 && c.text == nullptr;
        EXPECT_EQ(LogMessages(3120).size(), wrong ? 1u : 0u) << c.argument;
    }
    // The folder bar asks the root view first: a session without one sends nothing.
    m_client->ClearCalls();
    // The range is checked before the root view is needed: 5 gets -1 and a log line, while the
    // valid 1 gets as far as the root view and fails there with E_FAIL.
    EXPECT_EQ(Call("___FolderBar", "5"), -1);
    // The count of one relies on the last table row, which removed the log and wrote no 3120 line
    // itself. A row added at the end that is refused for its argument would make this two.
    ASSERT_EQ(LogMessages(3120).size(), 1u);
    EXPECT_EQ(LogMessages(3120)[0], "___FolderBar; Wrong argument 5");
    EXPECT_EQ(Call("___FolderBar", "1"), E_FAIL);
    EXPECT_EQ(Call("___FolderBar", "1", "check_cond3"), E_FAIL);
    EXPECT_TRUE(Sent("Command").empty());
}

TEST_F(ClientFuncsTest, SelectDirectorySetsTheVariable) {
    m_client->ScriptText("FileDialog", "/chosen/dir");
    // The first word names the variable and the rest is the start directory, whose quotes keep
    // "/start $(WHO)" together despite the blank. The start directory and the title are both
    // substituted.
    EXPECT_EQ(Call("___SelectDirectory", "PICKED \"/start $(WHO)\"", "Where to, $(WHO)?"), 0);
    EXPECT_EQ(m_session->GetEnvString("PICKED"), "/chosen/dir");
    ASSERT_EQ(Sent("FileDialog").size(), 1u);
    EXPECT_EQ(Sent("FileDialog")[0], (Args{"/start Maier", "", "", "Where to, Maier?", "32", ""}));
    // No choice: the dialog's failure, the variable as it was.
    EXPECT_EQ(Call("___SelectDirectory", "PICKED /start"), -1);
    // A cancelled dialog must not empty the variable, so the value from the first call has to
    // survive the second.
    EXPECT_EQ(m_session->GetEnvString("PICKED"), "/chosen/dir");
    EXPECT_EQ(Call("___SelectDirectory", "$(NO_SUCH_VARIABLE)"), -1);
}

TEST_F(ClientFuncsTest, AskGivesTheResultChosenForTheAnswer) {
    struct Case {
        const char* argument;
        const char* question;
        bool noIsDefault;
        int yes, no, cancel; // the results for the three answers
    };
    // A row without digits gives 1 for Yes and 0 for No and Cancel. In "0102" the first 0 makes No
    // the default, then Cancel takes 1, No takes 0 and Yes takes 2. In "0x9" the x is no digit, so
    // Cancel keeps 0, No takes 9 and Yes, with no character left, keeps 1.
    const Case kCases[] = {
        {"Go on?", "Go on?", false, 1, 0, 0},
        {"Go on?;1", "Go on?", false, 1, 0, 0},
        // Cancel, No and Yes take the digits after the default's character in that order.
        {"Go on?;0102", "Go on?", true, 2, 0, 1},
        {"Go on?;  0102", "Go on?", true, 2, 0, 1},
        {"Go on?;0x9", "Go on?", true, 1, 9, 0},
        {"Go on?;1357", "Go on?", false, 7, 5, 3},
        {"$(WHO), go on?;0", "Maier, go on?", true, 1, 0, 0},
        {"$(NO_SUCH_VARIABLE)", "___Ask: no Text!", false, 1, 0, 0},
        {"", "___Ask: no Text!", false, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        const std::pair<LONG, int> answers[] = {{IDYES, c.yes}, {IDNO, c.no}, {IDCANCEL, c.cancel}};
        for (const auto& [button, want] : answers) {
            m_client->ClearCalls();
            m_client->ScriptNumber("MessageBox", button);
            EXPECT_EQ(Call("___Ask", c.argument), want) << c.argument << " button " << button;
            const std::vector<Args> sent = Sent("MessageBox");
            // This must stop the test on failure, because the lines after it read sent[0].
            ASSERT_EQ(sent.size(), 1u) << c.argument;
            EXPECT_EQ(sent[0][0], c.question) << c.argument;
            const LONG type = std::stol(sent[0][2]);
            // The type travels as text and may carry further bits, such as the default button, so
            // the button set is masked out before it is compared.
            EXPECT_EQ(type & MB_YESNOCANCEL, MB_YESNOCANCEL) << c.argument;
            // The second button of a Yes/No/Cancel box is No, so MB_DEFBUTTON2 is set exactly for
            // the rows whose character after the semicolon is 0.
            EXPECT_EQ((type & MB_DEFBUTTON2) != 0, c.noIsDefault) << c.argument;
        }
    }
}

// A view that shows its own selection.
class ShowingView : public testsupport::ViewDouble {
public:
    // Hands out the address of a member without adding a reference, so the view has to outlive
    // whoever uses the selection.
    HRESULT get_Shown(IViewBase* view, IVantrelSelection** shown) override {
        // Overwritten by each call, so the flag tells about the latest one.
        passedItself = view == this;
        *shown = &selection;
        return S_OK;
    }
    testsupport::SelectionDouble selection;
    bool passedItself = false;
};

TEST_F(ClientFuncsTest, PrintSendsTheReportCommand) {
    ShowingView view;
    testsupport::SelectionDouble marked;
    m_context.setIView(&view);
    m_context.setISelection(&marked);
    struct Case {
        const char* argument;
        const char* sent; // the command's argument, null: nothing sent
        bool shown;       // the view's records, else the context's selection
    };
    // The first word must be a report kind, otherwise nothing is sent and the result is 0. Options
    // may follow in mixed case and with blanks around the equals sign; the first word that is no
    // option is the report's name, and a later plain word is ignored. "mark" alone takes the
    // context's selection, while "mark all" goes back to the records the view shows.
    const Case kCases[] = {
        {"preview keep=Copy1 Sales", "\"Sales\" 513 1 \"Copy1\"", true},
        {"PREVIEW Keep = Copy1 \"Sales report\" ignored", "\"Sales report\" 513 1 \"Copy1\"", true},
        {"report list mark Sales", "\"Sales\" 258 0 \"\"", false},
        {"export label keep=K mark all R", "\"R\" 516 4 \"K\"", true},
        {"layout keep=K R", "\"R\" 513 2 \"\"", true},
        {"userselect card noShow silent qelPPR2 keep=$(WHO) R", "\"R\" 7681 3 \"Maier\"", true},
        {"preview", "\"\" 1 1 \"\"", true},
        {"Sales keep=K", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : kCases) {
        m_client->ClearCalls();
        if (c.sent)
            m_client->ScriptNumber("Command", 5);
        EXPECT_EQ(Call("___Print", c.argument), c.sent ? 5 : 0) << c.argument;
        const std::vector<ScriptedClient::Call> calls = m_client->CallsOf("Command");
        if (c.sent == nullptr) {
            EXPECT_TRUE(calls.empty()) << c.argument;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.argument;
        // The second number follows the kind: report 0, preview 1, layout 2, userselect 3, export
        // 4. The first number is a sum of flags: plain "preview" gives 1 and keep adds 512, hence
        // 513, while "list mark" gives 2 + 256 = 258. For layout the keep flag is set but its text
        // is sent empty.
        EXPECT_EQ(calls[0].args, (Args{"CALL_LL_Report", c.sent})) << c.argument;
        const void* selection =
            c.shown ? static_cast<const void*>(&view.selection) : static_cast<const void*>(&marked);
        // The objects of a command lie in a fixed order: the folder at 0, the selection at 1 and
        // the record buffer at 2.
        EXPECT_EQ(calls[0].objects[1], selection) << c.argument;
    }
    EXPECT_TRUE(view.passedItself);
    EXPECT_EQ(m_context.getISelection(), &marked) << "the caller's context stays as it was";

    // A named record buffer the session does not keep cancels the report.
    struct Fixed {
        const char* argument;
        const char* line;
    };
    // A cancelled report answers 0, the same as an unknown kind, so the log line is what tells
    // them apart. The second row shows that an option is still recognised after the report's name,
    // and that a missing name is logged as "?".
    const Fixed kFixed[] = {
        {"preview fixed=Buffer1 Sales", "___Print ... fixed=Buffer1 : Buffer1 unknown, (report "
                                        "canceled)"},
        {"preview Sales fixed", "___Print ... fixed=? : RecordBuffer-Name empty, (report "
                                "canceled)"},
    };
    for (const Fixed& f : kFixed) {
        std::remove("errlog.err");
        m_client->ClearCalls();
        EXPECT_EQ(Call("___Print", f.argument), 0) << f.argument;
        EXPECT_TRUE(m_client->CallsOf("Command").empty()) << f.argument;
        EXPECT_EQ(LogMessages(3313), std::vector<std::string>{f.line}) << f.argument;
    }
    EXPECT_EQ(Call("___Print", "preview Sales", nullptr, false), -1);
    // The context is a fixture member and outlives these local doubles, so it has to drop their
    // pointers before they go out of scope.
    m_context.setIView(nullptr);
    m_context.setISelection(nullptr);
}

// A folder whose new records are one record double.
class OneRecordFolder : public testsupport::FolderDouble {
public:
    // Returns the same record for each request, so the test can recognise it by its address later
    // on.
    HRESULT CreateBuffer(IRecordBuffer** record) override {
        *record = &made;
        return S_OK;
    }
    testsupport::RecordDouble made;
};

TEST_F(ClientFuncsTest, PrintTakesTheFixedNamedRecordAsTheReportsRecord) {
    OneRecordFolder records;
    testsupport::FolderDouble contextFolder;
    m_context.setIFolder(&contextFolder);
    // The buffer is created as "Part" and asked for as "part" below: the name is found regardless
    // of case.
    ASSERT_EQ(m_session->GetNamedRecordBuffers()->RecordBuffer_Create(&records, "Part"), 0);
    m_client->ScriptNumber("Command", 3);
    EXPECT_EQ(Call("___Print", "report fixed=part Sales"), 3);
    const std::vector<ScriptedClient::Call> calls = m_client->CallsOf("Command");
    ASSERT_EQ(calls.size(), 1u);
    // 8193 is the plain 1 plus 8192 for the fixed record; the 0 is the kind "report" and the empty
    // quotes mean no keep text.
    EXPECT_EQ(calls[0].args, (Args{"CALL_LL_Report", "\"Sales\" 8193 0 \"\""}));
    EXPECT_EQ(calls[0].objects[0], &contextFolder) << "the folder stays the context's";
    EXPECT_EQ(calls[0].objects[2], &records.made);
    EXPECT_EQ(m_context.getIRecordBuffer(), nullptr) << "the caller's context stays as it was";
    EXPECT_TRUE(LogMessages(3313).empty());
    // The session outlives the local folder that owns the record, so the named buffer has to be
    // destroyed before the folder is.
    m_session->GetNamedRecordBuffers()->Destroy("Part");
    m_context.setIFolder(nullptr);
}

TEST_F(ClientFuncsTest, PrinterIsTheClientsAndItsNameIsTakenAsItStands) {
    struct Case {
        const char* argument;
        // An empty optional means that no answer is scripted because no command may go out, which
        // differs from a scripted answer of 0.
        std::optional<LONG> answer;
        int want;
        const char* sent; // null: nothing sent
        bool tagged = true;
    };
    // Blanks around the name and its quotes are removed, but $(WHO) is sent unsubstituted. Only a
    // client answer of 0 counts as success; 3 and -1 both become -1.
    const Case kCases[] = {
        {"  \"HP LaserJet 4\"  ", 0, 0, "HP LaserJet 4"},
        {"$(WHO)", 0, 0, "$(WHO)"},
        {"lp0", 3, -1, "lp0"},
        {"lp0", -1, -1, "lp0"},
        {"   ", std::nullopt, -1, nullptr},
        {"\"\"", std::nullopt, -1, nullptr},
        {"lp0", std::nullopt, -1, nullptr, false},
    };
    for (const Case& c : kCases) {
        m_client->ClearCalls();
        if (c.answer)
            m_client->ScriptNumber("Command", *c.answer);
        EXPECT_EQ(Call("___SetPrinter", c.argument, nullptr, c.tagged), c.want) << c.argument;
        const std::vector<Args> want =
            c.sent ? std::vector<Args>{{"SetDefaultPrinter", c.sent}} : std::vector<Args>{};
        EXPECT_EQ(Sent("Command"), want) << c.argument;
    }
    // Without a client the printer cannot be set, which is a failure here, whereas the status bar
    // answers 0 in the same situation.
    const CComPtr<CVANTRELUser> alone = CVANTRELUser::Create();
    VTL_DB_WD context;
    context.setCU(alone.p);
    EXPECT_EQ(alone->CallInternalFunction(&context, "___SetPrinter", "lp0", nullptr), -1);
}

TEST_F(ClientFuncsTest, OneCommandFunctions) {
    m_client->ScriptNumber("Command", 4);
    EXPECT_EQ(Call("___VantrelInfo", nullptr), 4);
    EXPECT_EQ(Sent("Command"), (std::vector<Args>{{"InfoDialog", ""}}));

    // The help file opens through the shell; a client that opened it answers above 32.
    m_client->ClearCalls();
    m_session->GetEnvironment().put("HELPFILE=/opt/help/vantrel.chm");
    m_client->ScriptNumber("Command", 42);
    // The client's number is not passed through here: 42 is above 32 and so becomes 0, while
    // ___VantrelInfo returned its 4 as it was.
    EXPECT_EQ(Call("___OpenHelp", nullptr), 0);
    const std::vector<Args> opened = Sent("Command");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0][0], "SHELLEXECUTE");
    EXPECT_NE(opened[0][1].find("/opt/help/vantrel.chm"), std::string::npos) << opened[0][1];

    // The web view gets the context's objects and the substituted text.
    testsupport::SelectionDouble selection;
    m_context.setISelection(&selection);
    m_client->ClearCalls();
    m_client->ScriptNumber("Command", 0);
    EXPECT_EQ(Call("___ShowWebViewWindow", "https://example.invalid/$(WHO)"), 0);
    const std::vector<ScriptedClient::Call> calls = m_client->CallsOf("Command");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (Args{"ShowWebViewWindow", "https://example.invalid/Maier"}));
    EXPECT_EQ(calls[0].objects[1], static_cast<const void*>(&selection));
    // Clearing here lets one check at the end of the group prove that none of the refused calls
    // sent a command.
    m_client->ClearCalls();
    for (const char* argument : {"", "$(NO_SUCH_VARIABLE)"}) {
        EXPECT_EQ(Call("___ShowWebViewWindow", argument), -1) << argument;
        EXPECT_EQ(Call("___CopyFilesToLocal", argument), -1) << argument;
    }
    EXPECT_EQ(Call("___ShowWebViewWindow", "x", nullptr, false), -1);
    EXPECT_EQ(Call("___CopyFilesToLocal", "x", nullptr, false), -1);
    EXPECT_TRUE(Sent("Command").empty());
    m_context.setISelection(nullptr);
}

TEST_F(ClientFuncsTest, UserPasswordAndRefusedArguments) {
    struct Case {
        const char* argument;
        int want;
        const char* sent; // the command, null: nothing sent
        int code;         // the log line's code, 0: none
        const char* line;
    };
    // The word is matched without regard to case, after leading blanks and by its beginning, so
    // "__USER__x" passes while "__USR__" is refused.
    const Case kCases[] = {
        {"__USER__", 6, "ChangeUserPW", 0, ""},
        {"  __user__", 6, "ChangeUserPW", 0, ""},
        {"__USER__x", 6, "ChangeUserPW", 0, ""},
        {"", -1, nullptr, 3781, "___ChangePassword; empty argument is invalid"},
        {"   ", -1, nullptr, 3781, "___ChangePassword; empty argument is invalid"},
        {"__USR__", -1, nullptr, 3782, "___ChangePassword; Invalid argument \"__USR__\""},
        // Without a password file the database password cannot change.
        {"__db__", -2, nullptr, 3780,
         "___ChangePassword(__DB__): Error: chould not find file \"dbpw.ini\" "},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        m_client->ClearCalls();
        if (c.sent)
            m_client->ScriptNumber("Command", 6);
        EXPECT_EQ(Call("___ChangePassWord", c.argument), c.want) << c.argument;
        const std::vector<Args> want =
            c.sent ? std::vector<Args>{{c.sent, ""}} : std::vector<Args>{};
        EXPECT_EQ(Sent("Command"), want) << c.argument;
        if (c.code != 0) {
            EXPECT_EQ(LogMessages(c.code), std::vector<std::string>{c.line}) << c.argument;
        }
    }
    // The loop clears the calls for each row, so this sees the message boxes of the last row
    // alone; the __db__ row has to stay last.
    const std::vector<Args> shown = Sent("MessageBox");
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 finds the text only at the very start, which makes this a prefix test.
    // \xE4 is the single-byte umlaut, and the n after it ends the escape because it is no hex
    // digit.
    EXPECT_EQ(
        shown[0][0].rfind("Das Datenbank-Kennwort kann nicht ge\xE4ndert werden, da die Datei "
                          "dbpw.ini nicht gefunden wurde.",
                          0),
        0u)
        << shown[0][0];
}

TEST_F(ClientFuncsTest, PerfLogSetsTheMaskOrWritesTheLog) {
    CPerformanceManager& manager = m_session->GetPerformanceManager();
    struct Case {
        const char* argument;
        DWORD mask;
        const char* variable;
    };
    // Reading stops at the first character that is no digit, so "12abc" gives 12. The variable
    // holds the mask as a signed number: 4294967295 has all 32 bits set and is stored as "-1".
    const Case kCases[] = {
        {"5", 5, "5"},
        {"  +7", 7, "7"},
        {"-1", 0xFFFFFFFF, "-1"},
        {"12abc", 12, "12"},
        {"4294967295", 0xFFFFFFFF, "-1"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call("___PerfLog", c.argument), 0) << c.argument;
        // SetMask returns the mask it replaces, so this line reads the value and resets it to 0
        // for the next row.
        EXPECT_EQ(manager.SetMask(0), c.mask) << c.argument;
        EXPECT_EQ(m_session->GetEnvString("_PERF_MASK_"), c.variable) << c.argument;
    }
    // The timer belongs to mask bit 1, so the mask is set first.
    manager.SetMask(1);
    ASSERT_NE(manager.NewTimer(1, "one timer"), nullptr);
    // "write" is matched by its beginning and without regard to case.
    EXPECT_EQ(Call("___PerfLog", "WRITEnow"), 0);
    EXPECT_NE(testsupport::ReadFile("VTLPerf.log").find("one timer"), std::string::npos);
    EXPECT_EQ(Call("___PerfLog", ""), -1);
    EXPECT_EQ(Call("___PerfLog", "other"), 0);
    EXPECT_EQ(manager.SetMask(1), 1u) << "a word other than write changes nothing";
    // A number beyond 32 bits is refused, not taken as its low bits (2^32 + 4 as 4).
    for (const char* beyond : {"4294967300", "-2147483649", "99999999999999999999"}) {
        EXPECT_EQ(Call("___PerfLog", beyond), -1) << beyond;
        // Putting back the same 1 leaves the mask ready for the next value while reading what the
        // refused call left.
        EXPECT_EQ(manager.SetMask(1), 1u) << beyond;
    }
}

} // namespace
