// "___PrintStl" on a part structure of both personalities with the scripted client: the three
// lists handed to the client's report with the part as record and the rows in order, the
// argument "___Print" gets, the level prompt, the argument's forms and edge cases, and that no
// rows of the server's temporary table and no named record remain, also after a failed print.
#include "document_funcs_support.h"

#include "dataobjects/named_record_buffer.h"
#include "interfaces/vantrel_selection_interface.h"
#include "support/log_lines.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using doctest::DocumentFuncsOnDatabase;
using testsupport::Reply;
using testsupport::ScriptedClient;

// A null record, a failed read and a value that is no string all give "?", so a bad row shows up
// in the compared text instead of stopping the test.
std::string NameOf(IRecordBuffer* record) {
    CComVariant value;
    if (record == nullptr || FAILED(record->GetValue(CComVariant(u"NAME"), &value)) ||
        value.vt != VT_BSTR)
        return "?";
    return CComBSTR(value.bstrVal).ToAnsi();
}

// "record: row row ..." of a report command.
std::string Report(const ScriptedClient::Call& call) {
    // The client keeps its objects as untyped pointers, so these casts hold only while the report
    // command passes the selection at index 1 and the record at index 2.
    auto* selection =
        const_cast<IVantrelSelection*>(static_cast<const IVantrelSelection*>(call.objects[1]));
    auto* record = const_cast<IRecordBuffer*>(static_cast<const IRecordBuffer*>(call.objects[2]));
    std::string text = NameOf(record) + ":";
    if (selection == nullptr)
        return text + " (no selection)";
    VARIANT_BOOL running = VARIANT_TRUE;
    // The rows may still be arriving, and counting now could miss some. The loop polls every 5 ms
    // without a time limit and also ends when the query itself fails.
    while (SUCCEEDED(selection->IsUpdateRunning(&running)) && running != VARIANT_FALSE)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    LONG count = 0;
    EXPECT_EQ(selection->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        // A fresh smart pointer in each turn releases the row before the next one is fetched; if
        // the fetch fails it stays null and the row reads "?".
        CComPtr<IRecordBuffer> row;
        EXPECT_EQ(selection->GetRecordAt(i, &row), S_OK);
        text += " " + NameOf(row);
    }
    return text;
}

class PrintStl : public DocumentFuncsOnDatabase {
protected:
    void SetUp() override {
        DocumentFuncsOnDatabase::SetUp();
        // The key is the index plus one: Top is 1, B is 2, A is 3, and Leaf, 7, gets no link at
        // all.
        const char* parts[] = {"Top", "B", "A", "A1", "Twice", "A11", "Leaf"};
        for (int key = 1; key <= 7; ++key) {
            Doc("ELEMENT", key, "NULL", "NULL");
            Set("ELEMENT", key, std::string("NAME = '") + parts[key - 1] + "'");
        }
        // Top holds A, B and Twice two times, and A leads over A1 to A11, three levels down. A has
        // the higher key but the lower position than B, so a list sorted by key would differ from
        // one sorted by position.
        const struct {
            int parent;
            int child;
            const char* position;
        } kLinks[] = {{1, 3, "10"}, {1, 2, "20"}, {1, 5, "30"},
                      {1, 5, "40"}, {3, 4, "10"}, {4, 6, "10"}};
        // Raised before use, so the links get the keys 101 to 106; a test that adds a link must
        // pick another key, as the cycle below does with 200.
        int key = 100;
        for (const auto& link : kLinks)
            Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
                "POSITION, NUMBER1) VALUES (" +
                std::to_string(++key) + ", " + std::to_string(link.parent) + ", " +
                std::to_string(link.child) + ", 'PART', '" + link.position + "', 1)");
        // The selection is turned into text while the client is being called, because the
        // temporary rows behind it are gone once the print returns. What is kept is text such as
        // "Top: A B | ..." and no pointer.
        m_client->OnCall([this](const ScriptedClient::Call& call) {
            if (call.method == "Command" && call.args[0] == "CALL_LL_Report")
                m_reports.push_back(Report(call) + " | " + call.args[1]);
        });
        // Switches on the call trace; PrintArguments finds its lines there.
        m_session->GetEnvironment().exec("_QEL_TEST_=44");
    }
    void TearDown() override {
        // The callback holds this fixture's address, so it is taken off before the base class
        // clears up and the fixture goes away.
        m_client->OnCall({});
        DocumentFuncsOnDatabase::TearDown();
    }
    int Print(int key, const char* argument) {
        // Owned here so that the context lives until the call has returned.
        const std::unique_ptr<VTL_DB_WD> context = On("ELEMENT", key);
        return Call(context.get(), "___PrintStl", argument);
    }
    // The arguments "___Print" was called with, from the call trace.
    std::vector<std::string> PrintArguments() {
        std::vector<std::string> arguments;
        // The group is greedy and runs to the last " txt=" of the line, so an argument with blanks
        // is caught whole.
        const std::regex call(R"(___Print arg=(.*) txt=)");
        for (const std::string& line : testsupport::LogMessages(5160)) {
            std::smatch match;
            if (std::regex_search(line, match, call))
                arguments.push_back(match[1]);
        }
        return arguments;
    }
    // No rows of the temporary table and no named record of the traced prints remain.
    void ExpectNothingLeft() {
        // This count covers the whole table, so a row left by an earlier print in the same test
        // would show here too.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM STL_TMP"), "0");
        // The record names come from the error log, so this has to run before the log is removed
        // for the next print; without traced prints only the table is checked.
        for (const std::string& argument : PrintArguments()) {
            // The name is what follows the last "fixed=", which is six characters long.
            const std::string name = argument.substr(argument.rfind("fixed=") + 6);
            EXPECT_EQ(m_session->GetNamedRecordBuffers()->Find(name.c_str()), nullptr) << name;
        }
    }

    std::vector<std::string> m_reports;
};

INSTANTIATE_TEST_SUITE_P(Personalities, PrintStl, testing::Bool(), doctest::PersonalityName);

TEST_P(PrintStl, TheThreeListsReachTheReport) {
    struct Case {
        const char* argument;
        const char* report; // "record: rows | the report command's argument"
        const char* rest;   // "___Print"'s argument before its "all fixed="
    };
    // Without a keyword only the direct children are listed. Level 0 means no limit, 2 stops at
    // A1, and "abc" counts as 0 while "+1" counts as 1. "__STRUSTL__" repeats a part for each of
    // its links, "__SUMSTL__" lists it once, so Twice appears two times or one. The list word
    // decides the numbers after the name: 8193 0 for "report", 8194 1 for "preview list".
    const Case kCases[] = {
        {"report Parts", "Top: A B Twice Twice | \"Parts\" 8193 0 \"\"", "report Parts"},
        {"-order:NAME report Parts", "Top: A B Twice Twice | \"Parts\" 8193 0 \"\"",
         "report Parts"},
        {"__STRUSTL__ 0 report Parts", "Top: A A1 A11 B Twice Twice | \"Parts\" 8193 0 \"\"",
         "report Parts"},
        {"__STRUSTL__ 2 report Parts", "Top: A A1 B Twice Twice | \"Parts\" 8193 0 \"\"",
         "report Parts"},
        {"__SUMSTL__ 2 preview list Parts", "Top: A A1 B Twice | \"Parts\" 8194 1 \"\"",
         "preview list Parts"},
        {"__SUMSTL__ abc report Parts", "Top: A A1 A11 B Twice | \"Parts\" 8193 0 \"\"",
         "report Parts"},
        {"\"__STRUSTL__\" 1 report Parts", "Top: A B Twice Twice | \"Parts\" 8193 0 \"\"",
         "report Parts"},
        {"__STRUSTL__x +1 report Parts", "Top: A B Twice Twice | \"Parts\" 8193 0 \"\"",
         "report Parts"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        m_reports.clear();
        // With the log removed, the one argument expected below can only be from this print.
        std::remove("errlog.err");
        // 5 is an answer that the call gives nowhere else in these tests, so getting it back shows
        // that the client's result is passed through.
        m_client->Script("Command", Reply(S_OK, 5));
        EXPECT_EQ(Print(1, c.argument), 5) << "the client's answer";
        EXPECT_EQ(m_reports, std::vector<std::string>{c.report});
        const std::vector<std::string> arguments = PrintArguments();
        ASSERT_EQ(arguments.size(), 1u);
        // The record's name ends in hex digits that are not known beforehand, hence a pattern. The
        // case's text goes into it unescaped, so a new case with characters special to a regex has
        // to escape them.
        EXPECT_TRUE(std::regex_match(
            arguments[0], std::regex(std::string(c.rest) + " all fixed=___RECORD_[0-9A-Fa-f]+")))
            << arguments[0];
        ExpectNothingLeft();
    }
}

TEST_P(PrintStl, ArgumentsThatEndTheCall) {
    struct Case {
        const char* argument;
        int result;
        int code;         // the log line's code, 0: none
        const char* line; // its text
    };
    // Nothing usable, even a lone quote, gives -1; a keyword with nothing after it gives 2; a
    // level without a keyword gives 3 and is the one case that is logged.
    const Case kCases[] = {
        {"", -1, 0, ""},
        {"  ", -1, 0, ""},
        {"$(NO_SUCH_VARIABLE)", -1, 0, ""},
        {"'", -1, 0, ""},
        {"__STRUSTL__", 2, 0, ""},
        {"__SUMSTL__ ", 2, 0, ""},
        {"3 report Parts", 3, 3320,
         "___PriStl, Argument invalid! Missing keyword __SUMSTL__ or __STRUSTL__ but "
         "recursionlevel definied !"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        m_reports.clear();
        std::remove("errlog.err");
        EXPECT_EQ(Print(1, c.argument), c.result);
        EXPECT_TRUE(m_reports.empty());
        const auto lines = testsupport::LogMessages(3320);
        // Counts the lines with code 3320 only, so the silent cases are checked for the absence of
        // this message and not for an empty log.
        EXPECT_EQ(lines.size(), c.code != 0 ? 1u : 0u);
        if (!lines.empty()) {
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        }
    }
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___PrintStl", "report", nullptr), -1);
    ExpectNothingLeft();
}

TEST_P(PrintStl, TheLevelPrompt) {
    struct Case {
        const char* what;
        std::optional<testsupport::ScriptedClient::Answer> answer;
        int result;
        const char* report; // null: nothing printed
    };
    // A cancelled or blank prompt ends the call with 4. A11 is on the third level, so "3" lists as
    // much as "abc", which counts as no limit; the blanks around " 1 " are dropped. The report
    // command has no scripted answer here, and the printed cases return -1.
    const Case kCases[] = {
        {"cancelled", Reply(E_FAIL), 4, nullptr},
        {"blank", Reply(S_OK, std::nullopt, std::string("  ")), 4, nullptr},
        {"3", Reply(S_OK, std::nullopt, std::string("3")), -1, "Top: A A1 A11 B Twice Twice"},
        {"1", Reply(S_OK, std::nullopt, std::string(" 1 ")), -1, "Top: A B Twice Twice"},
        {"abc", Reply(S_OK, std::nullopt, std::string("abc")), -1, "Top: A A1 A11 B Twice Twice"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_reports.clear();
        // Forgets the prompts of the round before, so exactly one has to come from this print.
        m_client->ClearCalls();
        m_client->Script("StringPromptX", *c.answer);
        EXPECT_EQ(Print(1, "__STRUSTL__ -1 report Parts"), c.result);
        const auto prompts = m_client->CallsOf("StringPromptX");
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].args[0], m_session->GetUtexText("QELS410"));
        EXPECT_EQ(prompts[0].args[4], "") << "the answer starts empty";
        if (c.report == nullptr)
            EXPECT_TRUE(m_reports.empty());
        else
            EXPECT_EQ(m_reports.at(0).substr(0, m_reports.at(0).find(" |")), c.report);
        // Checked in each round, so also for those that end at the prompt.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM STL_TMP"), "0");
    }
}

TEST_P(PrintStl, EdgesOfTheLists) {
    // An unknown order field: logged with its name twice, sorted by position.
    std::remove("errlog.err");
    EXPECT_EQ(Print(1, "-order:NOPE report Parts"), -1);
    const auto unknown = testsupport::LogMessages(3320);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_NE(unknown[0].find("___PrintStl \"-order:NOPE\" ...: unknown Fieldname \"NOPE\" "
                              "ignored."),
              std::string::npos)
        << unknown[0];
    // "-order:" and a digit is no order word; a part without children still prints.
    EXPECT_EQ(Print(1, "-order:1 report"), -1);
    // Leaf has no links: its report is still sent, with the record and an empty list.
    EXPECT_EQ(Print(7, "report Parts"), -1);
    // The reports were not cleared between the three prints, so their order is checked as well.
    EXPECT_EQ(m_reports,
              (std::vector<std::string>{"Top: A B Twice Twice | \"Parts\" 8193 0 \"\"",
                                        "Top: A B Twice Twice | \"-order:1\" 8193 0 \"\"",
                                        "Leaf: | \"Parts\" 8193 0 \"\""}));

    // A record without a key: the procedure error, nothing printed or deleted.
    m_reports.clear();
    std::remove("errlog.err");
    CVantrelFolder* folder = m_session->GetFolderByName("ELEMENT");
    // A new record of the folder that was never given a key, so the procedure has no part to start
    // from.
    const CComPtr<CRecordBuffer> empty = testsupport::NewRecord(folder);
    const std::unique_ptr<VTL_DB_WD> context =
        testsupport::NewContext(m_session.p, empty.p, folder);
    EXPECT_EQ(Call(context.get(), "___PrintStl", "__SUMSTL__ 0 report"), 30);
    const auto failed = testsupport::LogMessages(3321);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("___PrintStl, error in Serverside Procedure qel_part_sumstl"),
              std::string::npos);
    EXPECT_TRUE(m_reports.empty());

    // A structure with a cycle: the walk stops.
    Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
        "POSITION) VALUES (200, 6, 3, 'PART', '10')");
    // The new link leads from A11 back to A, which closes the ring A, A1, A11. Level 0 sets no
    // limit, so the walk has to end by itself, and A must not be listed again below A11.
    EXPECT_EQ(Print(1, "__SUMSTL__ 0 report Parts"), -1);
    EXPECT_EQ(m_reports.at(0), "Top: A A1 A11 B Twice | \"Parts\" 8193 0 \"\"");
    ExpectNothingLeft();
}

TEST_P(PrintStl, AFailedPrintLeavesNothing) {
    // Three ways to fail one after another: the client answers -1, raises an error, or returns a
    // failed HRESULT. Each uses another form of the argument.
    m_client->Script("Command", Reply(S_OK, -1));
    EXPECT_EQ(Print(1, "__STRUSTL__ 0 report Parts"), -1);
    m_client->Script("Command", {.raise = true});
    Print(1, "__SUMSTL__ 0 report Parts");
    m_client->Script("Command", Reply(E_FAIL));
    Print(1, "report Parts");
    // The callback sees a call even when its answer is a failure, so three reports prove that each
    // print got as far as the client and had rows and a record to clear up.
    EXPECT_EQ(m_reports.size(), 3u);
    // The log is not removed within this test, so it holds all three prints and the check below
    // looks for each of their records.
    EXPECT_EQ(PrintArguments().size(), 3u);
    ExpectNothingLeft();
}

} // namespace
