/*
 * Drives a ConsoleInteraction through its COM-style calls and checks both what the caller gets
 * back and the text that reaches the stream given to Create. The second argument of Create decides
 * the mode: nullptr means nobody answers, while a stream stands for a terminal whose lines are the
 * typed answers and which may also run out. Small helpers turn a call into a text, and one table
 * of questions is shared by the first two tests, which refer to its entries by position. Later
 * tests cover commands, substitutions, notifications, repeated choices and calls from several
 * threads. VANTREL_DEBUG_OUTPUT belongs to the whole process, so the tests that set it also unset
 * it.
 */
#include "client/console_interaction.h"

#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Returned by value, so a B(...) written as an argument lives until the end of the full
// expression, which covers the call it is passed to. The bytes are code page 1252, not UTF-8:
// "\x80" is the euro sign.
CComBSTR B(const char* text) {
    return CComBSTR(std::string_view(text));
}

// One question to the callback; the answer as a text.
using Question = std::string (*)(ConsoleInteraction&);

// The answer starts at -1, which is no button's number, so a call that returned S_OK without
// writing an answer would show up as "-1" in the comparison.
std::string Box(ConsoleInteraction& client, LONG type) {
    LONG answer = -1;
    EXPECT_EQ(client.MessageBox(B("m"), B("t"), type, &answer), S_OK);
    return std::to_string(answer);
}

// StringPromptX takes its text in and out: "previous" goes in as the offered text and the same
// variable holds the result. Detach gives up the wrapper's ownership, so the string the call
// leaves in text is freed here by hand. S_OK is expected, so an input that cancels the prompt
// doesn't belong with this question.
std::string Prompt(ConsoleInteraction& client) {
    CComBSTR answer = B("previous");
    BSTR text = answer.Detach();
    EXPECT_EQ(client.StringPromptX(B("m"), B("t"), B("OK"), B("Cancel"), &text), S_OK);
    const std::string result = platform::com::BstrToAnsi(text);
    SysFreeString(text);
    return result;
}

// A null result becomes "(none)", which keeps "no file chosen" apart from an empty path.
// SysFreeString accepts null, so both outcomes share one way out. With the extension "csv" the
// name "demo" comes back as "demo.csv", while "report.csv" is left as it is.
std::string FileDialog(ConsoleInteraction& client, const char* path, const char* name) {
    BSTR text = nullptr;
    EXPECT_EQ(client.FileDialog(B(path), B(name), B("csv"), B("m"), UI_FDF_SaveAs, &text), S_OK);
    const std::string result = text ? platform::com::BstrToAnsi(text) : "(none)";
    SysFreeString(text);
    return result;
}

// The order matters: expected and lines in the next test run parallel to this table, and the cases
// of InteractiveAnswersAreRead name a question by its index here. Append new questions at the end,
// or renumber those cases. The lambdas capture nothing, which is what lets them convert to the
// plain function pointer Question.
const Question kQuestions[] = {
    [](ConsoleInteraction& c) { return Box(c, 0); },
    [](ConsoleInteraction& c) { return Box(c, 0x1 | 0x100); },
    [](ConsoleInteraction& c) { return Box(c, 0x2 | 0x200); },
    [](ConsoleInteraction& c) { return Box(c, 0x2023); },
    [](ConsoleInteraction& c) { return Box(c, 0x4 | 0x200); },
    [](ConsoleInteraction& c) { return Box(c, 0x5); },
    [](ConsoleInteraction& c) {
        // The return value of AskQuestion isn't checked here, so the answer alone tells whether
        // the call worked.
        UI_ASKQ_ENUM answer = UI_ASKQ_ENUM_ERR;
        c.AskQuestion(B("Keep"), B("Drop"), B("Ask"), B("q"), B("t"), &answer);
        return std::to_string(answer);
    },
    Prompt,
    [](ConsoleInteraction& c) {
        LONG answer = -1;
        // Entries are separated by line feeds and the list ends with an empty one, hence the
        // double "\n". Indexes count from 0, so start 1 is "b"; VARIANT_TRUE marks it as
        // preselected, which lets it be taken when nobody answers.
        c.Choice(B("a\nb\nc\n\n"), B("t"), B("q"), 1, VARIANT_TRUE, &answer);
        return std::to_string(answer);
    },
    [](ConsoleInteraction& c) { return FileDialog(c, "/dir", "report.csv"); },
    [](ConsoleInteraction& c) { return FileDialog(c, "/dir", ""); },
    [](ConsoleInteraction& c) { return FileDialog(c, "", "demo"); },
};

// The loop runs over the length of kQuestions, so expected and lines need an entry for each
// question. Index 4 is the edge case among the boxes: 0x4 | 0x200 asks for the third button as
// default, but Yes/No has two, so the first one, Yes (6), is taken.
TEST(ConsoleInteraction, NotInteractiveEachQuestionTakesItsDefault) {
    const std::string expected[] = {"1",      "2",       "5",        "6", "6",
                                    "4",      "0",       "previous", "1", "/dir/report.csv",
                                    "(none)", "demo.csv"};
    const std::string lines[] = {"[OK] (default: OK)",
                                 "[OK/Cancel] (default: Cancel)",
                                 "[Abort/Retry/Ignore] (default: Ignore)",
                                 "[Yes/No/Cancel] (default: Yes)",
                                 "[Yes/No] (default: Yes)",
                                 "[Retry/Cancel] (default: Retry)",
                                 "(default: Keep)",
                                 "(default: previous)",
                                 "(default: 1)",
                                 "(default: /dir/report.csv)",
                                 "(default: no answer)",
                                 "(default: demo.csv)"};
    for (size_t i = 0; i < std::size(kQuestions); ++i) {
        std::ostringstream out;
        // A new client for each question keeps the printed text apart and lets no earlier answer
        // influence the next choice.
        const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, nullptr, "5.7");
        EXPECT_EQ(kQuestions[i](*client), expected[i]) << i;
        // The added line feed requires the default to be the end of its line, so extra text behind
        // it would fail.
        EXPECT_NE(out.str().find(lines[i] + "\n"), std::string::npos) << out.str();
    }
}

TEST(ConsoleInteraction, InteractiveAnswersAreRead) {
    struct Case {
        // Index into kQuestions.
        size_t question;
        const char* input;
        std::string answer;
    };
    // Answers that fit nothing are followed by the end of the input, which gives the default: "x"
    // for the Yes/No/Cancel box ends as 6, and "9" for the three-way question as 0. That question
    // takes a number or a first letter, so "2" gives 2 and "d" gives Drop, 1. For box 1 the "o"
    // picks OK although Cancel is its default.
    const Case cases[] = {
        {3, "n\n", "7"},       {3, "C\n", "2"}, {3, "no\n", "7"}, {3, "\n", "6"},
        {3, "x\n", "6"},       {3, "", "6"},    {1, "o\n", "1"},  {2, "r\n", "4"},
        {6, "2\n", "2"},       {6, "d\n", "1"}, {6, "9\n", "0"},  {7, "new text\n", "new text"},
        {7, "\n", "previous"}, {8, "2\n", "2"}, {8, "\n", "1"},   {9, "/x/y.csv\n", "/x/y.csv"},
        {10, "\n", "(none)"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::istringstream in(c.input);
        const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, &in, "5.7");
        EXPECT_EQ(kQuestions[c.question](*client), c.answer) << c.question << " " << c.input;
        // The "(default: ...)" wording belongs to a client without an input stream. It must not
        // appear here even in the case whose stream is empty from the start.
        EXPECT_EQ(out.str().find("(default:"), std::string::npos);
    }
}

// At a terminal an answer means what was typed: a list takes an index, an empty line for its
// start entry or "cancel"; a message box a button's word or its first letter, or an empty line
// for its default. Anything else is asked again with the answers there are.
TEST(ConsoleInteraction, AnAnswerThatMeansNothingIsAskedAgain) {
    struct Case {
        bool box; // a Yes/No box with Yes as its default, else the list a, b, c starting at 1
        const char* input;
        LONG want;
        // How often the hint naming the possible answers is printed, which is once for each line
        // that was not understood. "ja\n7\nNo\n" has two such lines before "No" is taken, so 2.
        int askedAgain;
    } const kCases[] = {
        {false, "\n", 1, 0},           {false, "cancel\n", -1, 0}, {false, "Cancel\n", -1, 0},
        {false, "2\n", 2, 0},          {false, "q\n\n", 1, 1},     {false, "99\ncancel\n", -1, 1},
        {false, "abc\n-1\n0\n", 0, 2}, {true, "\n", IDYES, 0},     {true, "no\n", IDNO, 0},
        {true, "NO\n", IDNO, 0},       {true, "ja\n\n", IDYES, 1}, {true, "ja\n7\nNo\n", IDNO, 2},
    };
    for (const Case& c : kCases) {
        std::ostringstream out;
        std::istringstream in(c.input);
        const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, &in, "5.7");
        // -1 is a real result here, the cancelled list, so the start value is -2 to make an
        // unwritten answer visible. A typed "-1" is no way to cancel: in "abc\n-1\n0\n" it is
        // asked again like "abc", and the 0 is the answer.
        LONG answer = -2;
        if (c.box)
            EXPECT_EQ(client->MessageBox(B("m"), B("t"), MB_YESNO, &answer), S_OK);
        else
            EXPECT_EQ(client->Choice(B("a\nb\nc\n\n"), B("t"), B("q"), 1, VARIANT_FALSE, &answer),
                      S_OK);
        EXPECT_EQ(answer, c.want) << c.input << "\n" << out.str();
        // The list's hint repeats the valid range, 0 to 2 for three entries, and what an empty
        // line takes, here "1 b".
        const std::string again = c.box ? "[client] answer Yes/No, or an empty line"
                                        : "[client] answer an index from 0 to 2, an empty line "
                                          "or cancel (empty: 1 b)";
        int asked = 0;
        // Each search starts one character behind the last hit, so every hint is counted once and
        // the loop ends when none is left.
        for (std::size_t at = out.str().find(again); at != std::string::npos;
             at = out.str().find(again, at + 1))
            ++asked;
        EXPECT_EQ(asked, c.askedAgain) << c.input << "\n" << out.str();
    }
}

// At a terminal a text prompt is cancelled by "cancel" or its cancel button's word typed alone
// (case and blanks around it aside): the text stays as it was. Any other answer is the text as
// typed, its blanks kept; a line of blanks alone takes the text offered.
TEST(ConsoleInteraction, ATextPromptIsCancelledByItsWordAndKeepsTheBlanksTyped) {
    struct Case {
        const char* input;
        HRESULT want;
        // What text holds after the call; for a cancelled prompt that is still the string passed
        // in.
        const char* text;
    } const kCases[] = {
        {"cancel\n", S_FALSE, "previous"},
        {"Abbrechen\n", S_FALSE, "previous"},
        {" ABBRECHEN \n", S_FALSE, "previous"},
        {"CANCEL\r\n", S_FALSE, "previous"},
        {"sub2 \n", S_OK, "sub2 "},
        {"cancelled\n", S_OK, "cancelled"},
        {"OK\n", S_OK, "OK"},
        {"  \n", S_OK, "previous"},
        {" lead\tand tab\t\n", S_OK, " lead\tand tab\t"},
    };
    // The word has to be the whole answer: "cancelled" is ordinary text, and so is "OK", the word
    // of the other button. "CANCEL\r\n" shows that a carriage return before the line feed doesn't
    // hide the word.
    for (const Case& c : kCases) {
        std::ostringstream out;
        std::istringstream in(c.input);
        const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, &in, "5.7");
        // Detach takes the string out of the temporary, which would otherwise free it at the end
        // of this statement.
        BSTR text = B("previous").Detach();
        // S_FALSE is a success code, so a caller that uses SUCCEEDED can't tell a cancelled prompt
        // from an answered one; the exact value is compared for that reason.
        EXPECT_EQ(client->StringPromptX(B("m"), B("t"), B("OK"), B("Abbrechen"), &text), c.want)
            << c.input;
        EXPECT_EQ(platform::com::BstrToAnsi(text), c.text) << c.input;
        SysFreeString(text);
        EXPECT_NE(out.str().find("[OK/Abbrechen] (empty: previous)"), std::string::npos)
            << out.str();
    }
}

TEST(ConsoleInteraction, CommandsAndNoticesPrintALineAndSucceed) {
    std::ostringstream out;
    const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, nullptr, "5.7");
    LONG result = -1;
    EXPECT_EQ(
        client->Command(nullptr, nullptr, nullptr, B("ShowFolderStructure"), nullptr, &result),
        S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(client->SetStatusBar(nullptr, B("db"), B("u"), VARIANT_TRUE), S_OK);
    EXPECT_EQ(client->OpenArchive(nullptr, nullptr), S_OK);
    EXPECT_EQ(client->CloseArchive(nullptr), S_OK);
    EXPECT_EQ(client->EditRecord(B("100% \x80"), nullptr, nullptr, VARIANT_FALSE), S_OK);
    // Without a place for the answer the message box is refused, and null texts don't change that.
    EXPECT_EQ(client->MessageBox(nullptr, nullptr, 0, nullptr), E_POINTER);
    const std::string printed = out.str();
    // Five calls above succeeded, and five line feeds are allowed in all, so the refused message
    // box may not add a line.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 5);
    // Byte 0x80 of code page 1252 is the euro sign, U+20AC, which is E2 82 AC in UTF-8. The
    // percent sign in the same text must come out unchanged too.
    EXPECT_NE(printed.find("100% \xe2\x82\xac"), std::string::npos) << "1252 text printed as UTF-8";
}

TEST(ConsoleInteraction, AnswersWhatOnlyADesktopClientCanDo) {
    std::ostringstream out;
    const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, nullptr, "5.7");
    struct Case {
        const char* command;
        LONG want;
    };
    // Command itself returns S_OK for all of these; the outcome travels in result. SENDKEYS
    // differs from SENDKEY by one letter and gets 0, so the whole name has to match, not its
    // beginning.
    const Case kCases[] = {
        {"SENDKEY", 1},       // no such window
        {"SHELLEXECUTE", 31}, // no application for the document
        {"DDEEXEC", -1},       {"DDEEXEC_SYNC", -1},
        {"DDEEXEC_ASYNC", -1}, {"SENDKEYS", 0}, // any other command is done
    };
    for (const Case& c : kCases) {
        // 99 is none of the expected results, so a result left unwritten fails the comparison.
        LONG result = 99;
        EXPECT_EQ(client->Command(nullptr, nullptr, nullptr, B(c.command), B("'a' 'b' x"), &result),
                  S_OK);
        EXPECT_EQ(result, c.want) << c.command;
    }
    EXPECT_NE(out.str().find("[client] command SENDKEY 'a' 'b' x\n"), std::string::npos)
        << out.str();
    BSTR text = nullptr;
    // Unlike Command, a DDE request has no result number to carry the refusal, so the call itself
    // fails. The text stays null, and there is nothing to free.
    EXPECT_EQ(client->Substitute(nullptr, nullptr, nullptr, B("DDEREQUEST"), B("'s' 't' i"), &text),
              E_FAIL);
    EXPECT_EQ(text, nullptr);
}

TEST(ConsoleInteraction, TheRestartLineShowsNoTokenAndNoViewIsConfirmed) {
    std::ostringstream out;
    const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, nullptr, "5.7");
    struct Case {
        const char* command;
        const char* argument;
        const char* line;
    };
    // The value behind -restart= and -Autologin= is replaced by ***, whatever the case of the
    // switch. Inside quotes the value ends before the closing quote, and an empty value gets ***
    // as well, so the line doesn't reveal that it was empty. QUITVANTREL prints the same switch as
    // it came: the masking depends on the command. An empty argument leaves no blank behind the
    // command's name.
    const Case kCases[] = {
        {"RESTARTVANTREL", "\"/opt/vantrel\" -jobserver=start -restart=CCRY0010AB12",
         "[client] command RESTARTVANTREL \"/opt/vantrel\" -jobserver=start -restart=***\n"},
        {"RESTARTVANTREL", "\"x\" -Autologin=CCRY01 \"-RESTART=CCRY02\" -restart=",
         "[client] command RESTARTVANTREL \"x\" -Autologin=*** \"-RESTART=***\" -restart=***\n"},
        {"QUITVANTREL", "-restart=shown", "[client] command QUITVANTREL -restart=shown\n"},
        {"CheckViewPointer", "", "[client] command CheckViewPointer\n"},
    };
    for (const Case& c : kCases) {
        // The client is kept for all cases, so the stream is emptied to let the comparison cover
        // the whole output of one command.
        out.str("");
        LONG result = 99;
        EXPECT_EQ(client->Command(nullptr, nullptr, nullptr, B(c.command), B(c.argument), &result),
                  S_OK);
        EXPECT_EQ(result, 0) << c.command;
        EXPECT_EQ(out.str(), c.line);
    }
}

TEST(ConsoleInteraction, RefusesWhatATerminalCannotDo) {
    std::ostringstream out;
    const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, nullptr, "5.7");
    struct Case {
        const char* command;
        const char* argument;
        const char* line;
    };
    // For a report, the first number holds the type (1 card, 2 list, 4 label) plus options, and
    // the second the mode (0 print, 1 preview). 8193 is 8192 + 1: still a card, with "a fixed
    // record" added. 7938 is 7936 + 2, a list with further options. An unknown mode such as 9 is
    // printed as its number. Without quotes around the name the arguments aren't taken apart but
    // printed as they came.
    const Case kCases[] = {
        {"SetDefaultPrinter", "lp0", "[client] cannot set the default printer lp0\n"},
        {"ChangeUserPW", "", "[client] cannot change the user password in a dialog\n"},
        {"ChangeDBPW", "", "[client] cannot change the database password in a dialog\n"},
        {"CALL_LL_Report", "\"R\" 1 0 \"\"",
         "[client] cannot print the report \"R\" (mode print, type card)\n"},
        {"CALL_LL_Report", "\"Parts\" 8193 0 \"\"",
         "[client] cannot print the report \"Parts\" (mode print, type card, a fixed record)\n"},
        {"CALL_LL_Report", "\"My list\" 7938 1 \"K 1\"",
         "[client] cannot print the report \"My list\" (mode preview, type list, the marked "
         "records, not shown, silent, qelPPR2, kept as \"K 1\")\n"},
        {"CALL_LL_Report", "\"L\" 4 9 \"\"",
         "[client] cannot print the report \"L\" (mode 9, type label)\n"},
        {"CALL_LL_Report", "R 1 0", "[client] cannot print R 1 0\n"},
        {"ShowWebViewWindow", "https://x", "[client] cannot show a web view https://x\n"},
        {"CopyFilesToLocal", "a.dwg", "[client] cannot copy files to a local store a.dwg\n"},
    };
    for (const Case& c : kCases) {
        out.str("");
        // Starts at 0, the result of a command that is done, so the expected -1 must have been
        // written by the call.
        LONG result = 0;
        EXPECT_EQ(client->Command(nullptr, nullptr, nullptr, B(c.command), B(c.argument), &result),
                  S_OK);
        EXPECT_EQ(result, -1) << c.command;
        EXPECT_EQ(out.str(), c.line) << c.command;
    }
}

TEST(ConsoleInteraction, SubstitutionsAnswerAndPrintOnlyAsDebugOutput) {
    // The round without debug output comes first and relies on the variable not being set when the
    // test program starts.
    for (const bool debug : {false, true}) {
        if (debug)
            setenv("VANTREL_DEBUG_OUTPUT", "1", 1);
        std::ostringstream out;
        const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, nullptr, "5.7");
        // The capture begins after the client is made, so err holds what the two substitutions
        // print and nothing from Create.
        testing::internal::CaptureStderr();
        for (const char* command : {"GETVERSION", "OTHER"}) {
            BSTR text = nullptr;
            EXPECT_EQ(client->Substitute(nullptr, nullptr, nullptr, B(command),
                                         command[0] == 'O' ? B("a \x80") : nullptr, &text),
                      S_OK);
            // GETVERSION answers with the version text given to Create; the other name gets an
            // empty text and still S_OK.
            EXPECT_EQ(platform::com::BstrToAnsi(text), command[0] == 'G' ? "5.7" : "");
            SysFreeString(text);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // Unset before the next round and the next tests, which would otherwise print debug lines
        // too.
        unsetenv("VANTREL_DEBUG_OUTPUT");
        EXPECT_EQ(out.str(), "") << debug;
        EXPECT_EQ(err, debug ? "[client] substitute GETVERSION\n"
                               "[client] substitute OTHER a \xe2\x82\xac\n"
                             : "");
    }
}

// A notification of a changed record is debug output, unless the lines were asked for; trailing
// blanks (a job server's padded status) are cut from every line.
TEST(ConsoleInteraction, NotificationsAreDebugOutputUnlessAskedForAndLinesLoseTrailingBlanks) {
    setenv("VANTREL_DEBUG_OUTPUT", "1", 1);
    for (const bool shown : {false, true}) {
        std::ostringstream out;
        const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, nullptr, "5.7");
        // Switches STATUSMSGJOBSERVER to its own "[jobserver]" form. Without this call the same
        // command prints as "[client] command STATUSMSGJOBSERVER ...", as the thread test at the
        // end expects.
        client->ShowJobServerLines();
        if (shown)
            client->ShowNotificationLines();
        testing::internal::CaptureStderr();
        EXPECT_EQ(client->NotifyAction(10, B("ELEMENT "), 7), S_OK);
        LONG result = -1;
        client->Command(nullptr, nullptr, nullptr, B("STATUSMSGJOBSERVER"), B("polling    "),
                        &result);
        const std::string err = testing::internal::GetCapturedStderr();
        // Two blanks after ELEMENT: one is the table name's own padding, the other the separator.
        // Cutting affects the end of a line, not blanks within it.
        const std::string line = "[client] action 10 on ELEMENT  record 7\n";
        // The notification was sent first, so its line comes first when it is shown. It goes to
        // one of the two streams, not to both.
        EXPECT_EQ(out.str(), (shown ? line : "") + "[jobserver] polling\n") << shown;
        EXPECT_EQ(err, shown ? "" : line) << shown;
    }
    unsetenv("VANTREL_DEBUG_OUTPUT");
}

// Without a terminal, or once the input ended, a list is answered only with the entry the module
// preselected, its first one too; a list without a preselection is cancelled, wherever it starts.
// Whoever answers at a terminal takes the start entry with an empty line.
TEST(ConsoleInteraction, AListWithoutAPreselectionIsCancelledWhenNoOneAnswers) {
    struct Case {
        const char* name;
        bool terminal;
        const char* input;
        LONG start;
        bool preselected;
        LONG want;
    };
    // The start index alone isn't enough when nobody answers: start 2 without a preselection gives
    // -1, with one it gives 2. Index 0 is covered separately, because a preselected first entry
    // must not be mistaken for no preselection.
    const Case kCases[] = {
        {"no terminal, no preselection", false, "", 0, false, -1},
        {"no terminal, a later start without a preselection", false, "", 2, false, -1},
        {"no terminal, preselected", false, "", 2, true, 2},
        {"no terminal, the first entry preselected", false, "", 0, true, 0},
        {"input ended, no preselection", true, "", 0, false, -1},
        {"input ended, preselected", true, "", 1, true, 1},
        {"input ended, the first entry preselected", true, "", 0, true, 0},
        {"empty answer", true, "\n", 0, false, 0},
        {"typed index", true, "2\n", 0, false, 2},
    };
    for (const Case& c : kCases) {
        std::ostringstream out;
        std::istringstream in(c.input);
        const CComPtr<ConsoleInteraction> client =
            ConsoleInteraction::Create(out, c.terminal ? &in : nullptr, "5.7");
        // -2 is neither an index nor the -1 of a cancelled list.
        LONG answer = -2;
        EXPECT_EQ(client->Choice(B("a\nb\nc\n\n"), B("t"), B("q"), c.start,
                                 c.preselected ? VARIANT_TRUE : VARIANT_FALSE, &answer),
                  S_OK);
        EXPECT_EQ(answer, c.want) << c.name << "\n" << out.str();
        // The "(default: ...)" line is printed without an input stream; for an input that has
        // ended, the answer is the thing checked.
        if (!c.terminal) {
            const std::string shown = c.want < 0 ? "none, cancelled" : std::to_string(c.want);
            EXPECT_NE(out.str().find("(default: " + shown + ")\n"), std::string::npos)
                << c.name << "\n"
                << out.str();
        }
    }
}

// At a terminal the list's question says what an empty answer takes: the start entry, or nothing
// when the start is no entry. A module that cannot tell its preselection (IUserInteraction's
// Choice) gets none taken by default.
TEST(ConsoleInteraction, AtATerminalTheIndexQuestionSaysWhatAnEmptyAnswerTakes) {
    struct Case {
        const char* name;
        bool terminal;
        bool tableCall; // IUserInteraction's Choice, without the preselection
        LONG start;
        const char* line;
        LONG want;
    };
    // Start 3 is one past the last entry of a, b, c, so an empty answer cancels even though the
    // call says preselected. The table's Choice can't pass a preselection: at a terminal the start
    // entry still answers an empty line, but without one the list is cancelled, so start 1 gives
    // -1.
    const Case kCases[] = {
        {"the start entry", true, false, 1, "[client] index (empty: 1 b)\n", 1},
        {"no entry", true, false, 3, "[client] index (empty: cancel)\n", -1},
        {"the table's choice", true, true, 0, "[client] index (empty: 0 a)\n", 0},
        {"the table's choice, no terminal", false, true, 1,
         "[client] index (default: none, cancelled)\n", -1},
    };
    for (const Case& c : kCases) {
        std::ostringstream out;
        std::istringstream in("\n");
        const CComPtr<ConsoleInteraction> client =
            ConsoleInteraction::Create(out, c.terminal ? &in : nullptr, "5.7");
        LONG answer = -2;
        // Going through the interface selects the Choice without the preselection argument. The
        // raw pointer holds no reference of its own; client keeps the object alive for the whole
        // round.
        IUserInteraction* table = client;
        EXPECT_EQ(c.tableCall ? table->Choice(B("a\nb\nc\n\n"), B("t"), B("q"), c.start, &answer)
                              : client->Choice(B("a\nb\nc\n\n"), B("t"), B("q"), c.start,
                                               VARIANT_TRUE, &answer),
                  S_OK);
        EXPECT_EQ(answer, c.want) << c.name << "\n" << out.str();
        EXPECT_NE(out.str().find(c.line), std::string::npos) << c.name << "\n" << out.str();
    }
}

// A choice asked until it is cancelled ends without a terminal: the same list under the same
// title right after a default answer gets -1, once; anything else in between starts afresh.
TEST(ConsoleInteraction, AChoiceRepeatedAfterItsDefaultIsCancelled) {
    const auto choose = [](ConsoleInteraction& c, const char* list, const char* title) {
        LONG answer = -2;
        EXPECT_EQ(c.Choice(B(list), B(title), B("q"), 1, VARIANT_TRUE, &answer), S_OK);
        return answer;
    };
    struct Case {
        std::istream* in;
        std::vector<LONG> want; // list "a b", "a b", "a b", other list, "a b" title u, "a b"
    };
    // The cases store pointers to these two streams, so both have to outlive the loop. The second
    // holds six lines, one for each choice made below.
    std::istringstream ended("");
    std::istringstream answering("0\n0\n0\n0\n0\n0\n");
    // Without an answer, the first choice takes its default 1 and its repeat gets -1. The third
    // equals the second but follows a cancelled choice, not a default, so it gets 1 again. Typed
    // answers don't count as defaults: the same 0 may be given any number of times.
    const Case cases[] = {
        {nullptr, {1, -1, 1, 1, 1, 1}},
        {&ended, {1, -1, 1, 1, 1, 1}},
        {&answering, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, c.in, "5.7");
        std::vector<LONG> got;
        got.push_back(choose(*client, "a\nb\n\n", "t"));
        got.push_back(choose(*client, "a\nb\n\n", "t"));
        got.push_back(choose(*client, "a\nb\n\n", "t"));
        // Another list under the same title is a different choice, so it gets its default.
        got.push_back(choose(*client, "x\ny\n\n", "t"));
        got.push_back(choose(*client, "a\nb\n\n", "u"));
        // Repeats the list and title of the fourth call, but the choice under "u" came between
        // them, so it counts as new and gets 1, not -1.
        got.push_back(choose(*client, "x\ny\n\n", "t"));
        EXPECT_EQ(got, c.want) << out.str();
    }
}

// A string stream has no locking of its own, so the client has to hold its lock for a whole line,
// not for each piece written. Otherwise lines from two threads could mix.
TEST(ConsoleInteraction, CallsFromSeveralThreadsPrintWholeLines) {
    std::ostringstream out;
    const CComPtr<ConsoleInteraction> client = ConsoleInteraction::Create(out, nullptr, "5.7");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&client] {
            for (int i = 0; i < 50; ++i) {
                LONG result = -1;
                client->Command(nullptr, nullptr, nullptr, B("STATUSMSGJOBSERVER"), B("busy"),
                                &result);
            }
        });
    // The threads use client by reference and write to out, so all of them must have ended before
    // the text is read and before either object goes away.
    for (std::thread& thread : threads)
        thread.join();
    std::istringstream lines(out.str());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line, "[client] command STATUSMSGJOBSERVER busy");
    // Four threads with 50 calls each: a lost line or a split one changes the count or fails the
    // comparison above.
    EXPECT_EQ(count, 200);
}

} // namespace
