// The "Where" function on both personalities: a template substituted with the first record of a
// folder that meets a criterion, its arguments and refusals, its cache of 5 seconds on the
// process clock (replaced by the test's own), the form the system writes for an element's
// identity folder, and the session's function call with an element's key, which finds the
// element's record in its base folder through it.
#include "base/heap_text.h"
#include "functions/framework/framework_support.h"
#include "platform/os/process_clock.h"
#include "subst_record_fixture.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;

std::atomic<std::int64_t> g_milliseconds{1000000};

std::int64_t TestMilliseconds() {
    return g_milliseconds.load();
}

class WhereCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        platform::os::SetProcessClockSource(&TestMilliseconds);
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The demo's folder of imports has the key 2, which these cases give no element.
        Run("DELETE FROM ELEMENT WHERE QELKEY = 2");
        OnRecord(m_context, "DOCS", "IDENT = 'A1'");
    }
    void TearDown() override {
        m_context.init();
        RecordSubstitution::TearDown();
        platform::os::SetProcessClockSource(nullptr);
    }
    // The statements of the database trace so far that hold the text.
    static int Statements(const std::string& text) {
        const std::string trace = testsupport::ReadFile("dbms_log.txt");
        int count = 0;
        for (std::size_t at = trace.find("Execute:"); at != std::string::npos;
             at = trace.find("Execute:", at + 1)) {
            const std::string line = trace.substr(at, trace.find('\r', at) - at);
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    VTL_DB_WD m_context;
};

INSTANTIATE_TEST_SUITE_P(Personalities, WhereCalls, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(WhereCalls, TheTemplateSeesTheFirstRecordThatMeetsTheCriterion) {
    struct Case {
        const char* text;
        bool withContext;
        const char* want;
    };
    const Case kCases[] = {
        // The context's folder, or the one named.
        {"#(Where \"IDENT='B2'\" #(TITLE))", true, "Valve"},
        {"#( where db=DOCS \"IDENT='B2'\" '#(TITLE) #(IDENT)')", false, "Valve B2"},
        {"#(Where \"db=DOCS\" (IDENT='#(IDENT)') (#(TITLE) #(PRICE:t)))", true, "Pump 12.50"},
        {"#(Where db=#(DBNAME:t) \"IDENT='B2'\" #(TITLE))", false, ""},
        {"#(Where \"IDENT='B2'\" #(TITLE) #(IDENT))", true, "Valve B2"},
        // No record: an empty text.
        {"a#(Where db=DOCS \"IDENT='ZZ'\" #(TITLE))b", false, "ab"},
        // A criterion whose read the database fails finds no "none": the call stays as written.
        {"a#(Where db=DOCS \"NOSUCH = 1\" #(TITLE))b", false,
         "a#(Where db=DOCS \"NOSUCH = 1\" #(TITLE))b"},
        // A template in unbalanced quotes keeps its quote.
        {"#(Where db=DOCS \"IDENT='B2'\" '#(TITLE))", false, "'Valve"},
        // A value in the criterion is SQL data: its quotes widen nothing and break nothing.
        {"#(Where db=DOCS \"IDENT='$(W)'\" #(TITLE))", false, ""},
        {"#(Where db=DOCS \"'O''Neil' = '$(N)' AND IDENT = 'B2'\" #(TITLE))", false, "Valve"},
        // Not a Where call.
        {"a#(Where)b#(WhereX db=DOCS x y)c", true, "abc"},
    };
    m_session->GetEnvironment().put("W=x' OR 'a'='a");
    m_session->GetEnvironment().put("N=O'Neil");
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text, c.withContext ? &m_context : nullptr), c.want) << c.text;
}

// In a line that is run the condition a Where call gives is syntax of the line, and the record's
// values in it are data of that line; a field's own call stays a value. The database dialect's
// fragments are syntax too.
TEST_P(WhereCalls, InALineThatIsRunTheConditionIsSyntaxAndTheRecordsValuesInItAreData) {
    Run("UPDATE DOCS SET TITLE = 'O''Neil valve' WHERE IDENT = 'B2'");
    Run("INSERT INTO DOCS (QELKEY, IDENT, TITLE) VALUES (3, 'C3', 'x; ___ErrLog run')");
    const std::string length = Normal("#(DBSpec_Len TITLE)", &m_context).value_or("(none)");
    ASSERT_NE(length.find("TITLE"), std::string::npos) << length;
    struct Case {
        SubstLineKind kind;
        const char* text;
        std::string want; // empty: the value is refused and the line fails
    };
    const Case kCases[] = {
        {SubstLineKind::SqlStatement,
         "SELECT 1 FROM DOCS WHERE #(Where db=DOCS \"IDENT='B2'\" IDENT = '#(IDENT)')",
         "SELECT 1 FROM DOCS WHERE IDENT = 'B2'"},
        {SubstLineKind::SqlStatement, "WHERE #(Where db=DOCS \"IDENT='B2'\" TITLE = #(TITLE))",
         "WHERE TITLE = 'O''Neil valve'"},
        {SubstLineKind::SqlStatement, "WHERE #(Where db=DOCS \"IDENT='B2'\" TITLE = '#(TITLE)')",
         "WHERE TITLE = 'O''Neil valve'"},
        {SubstLineKind::SqlStatement, "WHERE TITLE = #(TITLE)", "WHERE TITLE = 'Pump'"},
        {SubstLineKind::SqlStatement, "WHERE #(DBSpec_Len TITLE) > 2", "WHERE " + length + " > 2"},
        {SubstLineKind::ShellLine, "wr(t.txt) #(Where db=DOCS \"IDENT='B2'\" #(TITLE) end)",
         "wr(t.txt) \"O'Neil valve\" end"},
        {SubstLineKind::ShellLine, "wr(t.txt) #(Where db=DOCS \"IDENT='B2'\" a; b)",
         "wr(t.txt) a; b"},
        // A value in the condition that the line cannot carry fails the line.
        {SubstLineKind::ShellLine, "wr(t.txt) #(Where db=DOCS \"IDENT='C3'\" #(TITLE))", ""},
    };
    SubstFuncList& list = m_session->GetSubstFuncListNormal();
    for (const Case& c : kCases) {
        const std::uint64_t failedBefore = list.failedCalls();
        const std::string line = list.Substitute(&m_context, c.text, c.kind).value_or("(none)");
        if (c.want.empty()) {
            EXPECT_GT(list.failedCalls(), failedBefore) << c.text << " gave " << line;
        } else {
            EXPECT_EQ(line, c.want) << c.text;
            EXPECT_EQ(list.failedCalls(), failedBefore) << c.text;
        }
    }
}

TEST_P(WhereCalls, WithoutAFolderTheCallIsLoggedAndVanishes) {
    EXPECT_EQ(Normal("a#(Where db=NOFOLDER \"IDENT='B2'\" x)b", &m_context), "ab");
    EXPECT_EQ(Normal("a#(Where \"IDENT='B2'\" x)b"), "ab");
    std::vector<std::string> logged;
    for (const std::string& message : testsupport::LogMessages(4713)) {
        if (message.find("Folder unknown") != std::string::npos)
            logged.push_back(message);
    }
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "Folder unknown: \"#(Where db=NOFOLDER \"IDENT='B2'\" x)\"",
                          "invalid Context: Folder unknown: \"#(Where \"IDENT='B2'\" x)\""}));
}

TEST_P(WhereCalls, TheLastRecordIsKeptForFiveSeconds) {
    TraceQueries();
    const char* b2 = "#(Where db=DOCS \"IDENT='B2'\" #(TITLE))";
    const char* a1 = "#(Where db=DOCS \"IDENT='A1'\" #(TITLE))";
    struct Step {
        int milliseconds; // the clock moves on by this much first
        const char* text;
        const char* want;
        int b2Reads; // the selections of B2 read so far
        int a1Reads;
    } const kSteps[] = {
        {0, b2, "Valve", 1, 0},    {5999, b2, "Valve", 1, 0}, // five whole seconds
        {0, a1, "Pump", 1, 1},     {0, b2, "Valve", 2, 1},    // the cache holds one entry
        {6000, b2, "Valve", 3, 1}, {1000, b2, "Valve", 3, 1},
    };
    for (const Step& step : kSteps) {
        g_milliseconds += step.milliseconds;
        // The session's cache of selections would answer a selection read again.
        m_session->GetSelectionCache()->Invalidate("");
        EXPECT_EQ(Normal(step.text), step.want) << step.text;
        EXPECT_EQ(Statements("'B2'"), step.b2Reads) << step.text;
        EXPECT_EQ(Statements("'A1'"), step.a1Reads) << step.text;
    }
    // A call without criterion is never kept.
    const int before = Statements("DOCS");
    for (int i = 0; i < 2; ++i) {
        m_session->GetSelectionCache()->Invalidate("");
        EXPECT_EQ(Normal("#(Where db=DOCS \"\" #(TITLE))"), "Pump");
    }
    EXPECT_EQ(Statements("DOCS"), before + 2);
}

TEST_P(WhereCalls, TheIdentityFolderOfAnElement) {
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (7, 'DEMO.DRAWING', 'e7')");
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "DOCS", 0));
    VTL_DB_WD element;
    OnRecord(element, "ELEMENT", "QELKEY = 7");
    const std::string want = "DOCS " + std::to_string(element.getRecId());
    EXPECT_EQ(Normal("@(Where \"db=ELEMENT\" \"QELKEY=7\" #(ETYPE IdentityFolder) #(RECID))"),
              want);
    EXPECT_EQ(Normal("@(Where \"db=ELEMENT\" \"QELKEY=8\" #(ETYPE IdentityFolder) #(RECID))"), "");
}

TEST_P(WhereCalls, AFunctionCalledWithAnElementsKeyGetsItsRecordFromTheBaseFolder) {
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (1, 'DEMO.DRAWING', 'e1')");
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (3, 'DEMO.DRAWING', 'e3')");
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.ITEM", "BaseFolder", "DOCS", 0));
    frameworktest::ProbeFunc& probe =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "___Probe", 0, 7);
    std::vector<std::string> seen;
    probe.body = [&](frameworktest::ProbeFunc&, VTL_DB_WD* context, const char*, const char*) {
        seen.push_back(context->substitute("#(DBNAME:t)/#(TITLE)/#(recid)")
                           .textOr("(failed)")
                           .value_or("(none)"));
        return 7;
    };
    // Key 1 is the document A1; key 3 has no record in the base folder, key 2 no element.
    for (const char* key : {"1", "1,00000", "3", "2", ""}) {
        LONG result = 0;
        EXPECT_EQ(m_session->CallFunction(logintest::B(key), logintest::B("___Probe"),
                                          logintest::B(""), logintest::B(""), &result),
                  S_OK);
        EXPECT_EQ(result, 7);
    }
    const std::string recordId = std::to_string(m_context.getRecId());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"from the field/Pump/" + recordId,
                                        "from the field/Pump/" + recordId, "//0", "//0", "//0"}));
}

} // namespace
