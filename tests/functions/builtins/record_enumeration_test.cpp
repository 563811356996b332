// The per-record enumeration of "___Selection Enum", the break of "___Break_Enum" with the
// client's answers and in a session whose job server runs, and "___EnumToken".
#include "loops_on_database.h"

#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using looptest::Visit;

class RecordEnumeration : public looptest::LoopsOnDatabase {
protected:
    void SetUp() override {
        LoopsOnDatabase::SetUp();
        NameSelection("S", "DEMO_DOCUMENT", {1, 3, 5});
        m_context = Context("DEMO_DOCUMENT", 7);
        // At the record of m_breakKey it asks m_breaks.size() times for a break (argument
        // m_breakArgument, text m_breakText) and notes the results there; then it answers
        // m_answer, or runs m_also.
        Probe("___Each", [this](const Visit& visit) {
            if (visit.key == m_breakKey)
                for (int& result : m_breaks)
                    result = m_session->DispatchFunction(visit.context, "___Break_Enum",
                                                         m_breakArgument, m_breakText);
            return m_also ? m_also(visit) : m_answer;
        });
    }
    // Clears what the last walk noted; the breaks to be asked at the record of the key get the
    // client's answers in order.
    void Next(int breakKey = 0, const std::vector<LONG>& answers = {}) {
        ClearCalls();
        m_client->ClearCalls();
        m_breakKey = breakKey;
        m_breaks.assign(answers.size(), 99);
        for (const LONG answer : answers)
            m_client->ScriptNumber("Command", answer);
    }
    int Enum(const char* argument = "Enum S ___Each", const char* text = "PopUpMenu") {
        return Call(m_context.get(), "___Selection", argument, text);
    }

    std::unique_ptr<VTL_DB_WD> m_context;
    int m_breakKey = 0;
    std::vector<int> m_breaks;
    const char* m_breakArgument = nullptr;
    const char* m_breakText = nullptr;
    int m_answer = 0;
    std::function<int(const Visit&)> m_also;
};

const std::vector<std::string> kAllThree = {"___Each DEMO_DOCUMENT:1", "___Each DEMO_DOCUMENT:3",
                                            "___Each DEMO_DOCUMENT:5"};
const std::vector<std::string> kFirstTwo = {"___Each DEMO_DOCUMENT:1", "___Each DEMO_DOCUMENT:3"};

TEST_P(RecordEnumeration, TheClientsAnswerDecidesTheBreak) {
    struct Case {
        std::vector<LONG> answers; // to the breaks asked at the second record
        int result;
        std::vector<std::string> calls;
        std::vector<int> breaks;
    } const kCases[] = {
        {{1}, 1, kFirstTwo, {1}},
        {{2}, 0, kAllThree, {2}},
        {{5}, 0, kAllThree, {0}},
        {{7}, 0, kAllThree, {7}},
        // 5 leaves a break asked for before; 2 takes it back.
        {{1, 5}, 1, kFirstTwo, {1, 0}},
        {{1, 2}, 0, kAllThree, {1, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.answers));
        Next(3, c.answers);
        EXPECT_EQ(Enum(), c.result);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(m_breaks, c.breaks);
        EXPECT_EQ(m_session->GetBreakEnum(), 0) << "cleared after the walk";
        const auto asked = m_client->CallsOf("Command");
        ASSERT_EQ(asked.size(), c.answers.size());
        for (const auto& call : asked)
            EXPECT_EQ(call.args, (std::vector<std::string>{"ShowBreakEnumDialog", ""}));
    }
    // With the trace mask a stopped walk is logged.
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    Next(3, {1});
    std::remove("errlog.err");
    EXPECT_EQ(Enum(), 1);
    EXPECT_EQ(testsupport::LogMessages(3689),
              std::vector<std::string>{
                  "call_pub_func_for_Selection(): Selection_Enum() -> 1. SelectionId=S"});
    m_session->GetEnvironment().exec("_QEL_TEST_=0");
    // Without a client callback the answer is -1, which changes nothing.
    m_session->SetUserInteraction(nullptr);
    Next(3);
    m_breaks.assign(1, 99);
    EXPECT_EQ(Enum(), 0);
    EXPECT_EQ(Calls(), kAllThree);
    EXPECT_EQ(m_breaks, std::vector<int>{-1});
}

TEST_P(RecordEnumeration, AJobServerBreaksWithoutAskingUnlessOnlyClosing) {
    m_session->GetApplicationRole()->SetJobServerRunning(true);
    struct Case {
        const char* argument;
        const char* text;
        int result;
        std::vector<std::string> calls;
        int breakResult;
    } const kCases[] = {
        {nullptr, nullptr, 1, kFirstTwo, 1},
        {nullptr, "  closeonly", 0, kAllThree, 0},
        {"-CloseOnly", nullptr, 0, kAllThree, 0},
        {"x", nullptr, 0, kAllThree, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : c.argument != nullptr ? c.argument : "");
        Next(3);
        m_breaks.assign(1, 99);
        m_breakArgument = c.argument;
        m_breakText = c.text;
        EXPECT_EQ(Enum(), c.result);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(m_breaks, std::vector<int>{c.breakResult});
        EXPECT_TRUE(m_client->CallsOf("Command").empty()) << "nobody is asked";
    }
}

TEST_P(RecordEnumeration, EveryRecordIsCalledWhateverItsFunctionAnswers) {
    // The argument line after the function name reaches every call as written; the call's text
    // is their text. The walk answers the first failure of its calls.
    m_answer = 9;
    Next();
    EXPECT_EQ(Enum("Enum S ___Each $(USERID) #(RECID) a", "PopUpMenu"), 9);
    EXPECT_EQ(Calls(), kAllThree);
    for (const Visit& visit : Visits()) {
        EXPECT_EQ(visit.argument, "$(USERID) #(RECID) a");
        EXPECT_EQ(visit.text, "PopUpMenu");
        EXPECT_EQ(visit.selection, -1) << "no selection in the walk";
    }
    // A break asked for outside a walk does not stop the next one.
    m_answer = 0;
    m_session->SetBreakEnum(1);
    Next();
    EXPECT_EQ(Enum("Enumerate S ___Each"), 0);
    EXPECT_EQ(Calls(), kAllThree);
    // A failure in the middle: the walk goes on, and answers it, not the later one.
    m_also = [](const Visit& visit) { return visit.key == 3 ? 7 : visit.key == 5 ? 5 : 0; };
    Next();
    EXPECT_EQ(Enum(), 7);
    EXPECT_EQ(Calls(), kAllThree);
    m_also = nullptr;
    // No such named selection: nothing is called.
    Next();
    EXPECT_EQ(Enum("Enum Nope ___Each"), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_P(RecordEnumeration, AWalkOutlivesTheEntryItsFunctionReplaces) {
    struct Case {
        const char* change; // what the function does to the walked entry at the first record
        const char* after;  // the entry's count after the walk, "-" when it is gone
    } const kCases[] = {
        {"Destroy S", "-"},
        {"Crea S", "0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.change);
        NameSelection("S", "DEMO_DOCUMENT", {1, 3, 5});
        m_also = [this, &c](const Visit& visit) {
            if (visit.key == 1) {
                EXPECT_EQ(
                    m_session->DispatchFunction(visit.context, "___Selection", c.change, nullptr),
                    0);
            }
            return 0;
        };
        Next();
        EXPECT_EQ(Enum(), 0);
        EXPECT_EQ(Calls(), kAllThree) << "the records that were there";
        EXPECT_EQ(Named().Find("S") != nullptr ? std::to_string(Named().GetCount("S")) : "-",
                  c.after);
    }
}

TEST_P(RecordEnumeration, EnumTokenCallsTheFunctionPerToken) {
    Probe("___Tok", [](const Visit& visit) { return visit.argument == "+" ? 4 : 0; });
    m_session->GetEnvironment().put("MARK=m");
    struct Case {
        const char* argument;
        int result;
        std::vector<std::string> tokens;
    } const kCases[] = {
        {"a,b ___Tok", 0, {"a", ",", "b"}},
        {"   a,b   ___Tok", 0, {"a", ",", "b"}},
        {"x+1 ___Tok", 4, {"x", "+"}},
        {"\"a b\",c ___Tok", 0, {"\"a b\"", ",", "c"}},
        // Without "#" or "@" nothing is substituted; with one the whole argument is.
        {"$(MARK) ___Tok", 0, {"$", "(", "MARK", ")"}},
        {"$(MARK),@(TITLE) ___Tok", 0, {"m", ",", "t7"}},
        // An unclosed string is one token up to the end of the token text.
        {"(a\"b) ___Tok", 0, {"(", "a", "\"b)"}},
        {"\"   \" ___Tok", -3, {}},
        {"a,b", -3, {}},
        {"   ", -2, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        Next();
        EXPECT_EQ(Call(m_context.get(), "___EnumToken", c.argument, "PopUpMenu"), c.result);
        std::vector<std::string> tokens;
        for (const Visit& visit : Visits()) {
            tokens.push_back(visit.argument);
            EXPECT_EQ(visit.text, "PopUpMenu");
        }
        EXPECT_EQ(tokens, c.tokens);
    }
    // An argument that substitutes to nothing has no token.
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE) VALUES (50, 'T.PLAIN')");
    Next();
    EXPECT_EQ(Call(Context("ELEMENT", 50).get(), "___EnumToken", "@(NAME) ___Tok", nullptr), -3);
    EXPECT_TRUE(Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Personalities, RecordEnumeration, testing::Bool(),
                         selectiontest::PersonalityName);

} // namespace
