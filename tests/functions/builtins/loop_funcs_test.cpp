// The table and relation loops on both personalities: which records a function is called for,
// in which context, the break, the hidden records of the H variants, the refusals with their
// lines, and "___ForRecordCallFunc" running its loop for real.
#include "loops_on_database.h"

#include "support/client_view.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using looptest::Visit;

// Each test starts with a caller's context on document 7 whose own selection is TWO (5 and 7) and
// whose view shows ONE (7) as selected. The differing counts let a test tell whether a call got
// the caller's view and selection or the matches of its loop.
class LoopFuncs : public looptest::LoopsOnDatabase {
protected:
    void SetUp() override {
        LoopsOnDatabase::SetUp();
        NameSelection("ONE", "DEMO_DOCUMENT", {7});
        NameSelection("TWO", "DEMO_DOCUMENT", {5, 7});
        m_context = Context("DEMO_DOCUMENT", 7);
        m_context->setISelection(Named().Find("TWO")->GetCurrent());
        UseView("ONE");
        // The base class notes the visit before it asks this lambda, so a record that fails or
        // asks for the break still stands in Calls(). The lambda reads m_breakAt and m_failAt at
        // call time; a test can change them between loops without a new probe.
        Probe("___Each", [this](const Visit& visit) {
            if (visit.key == m_breakAt) {
                // The break is asked for from inside the call, in the context the loop handed
                // over, so it is pending when the call returns: with m_breakAt 3 the loop calls
                // documents 1 and 3, but not 5 and 7.
                m_client->ScriptNumber("Command", 1);
                m_session->DispatchFunction(visit.context, "___Break_Enum", nullptr, nullptr);
            }
            return visit.key == m_failAt ? 5 : 0;
        });
    }
    void TearDown() override {
        // The context was made on the session and refers to m_view, so it goes first, while both
        // still exist.
        m_context.reset();
        LoopsOnDatabase::TearDown();
    }
    // The calling view with the named selection's records selected.
    void UseView(const char* selected) {
        // The assignment to m_view destroys the old view, so the context has to let go of it
        // before and gets the new one after. The context's own selection stays as SetUp set it.
        m_context->setIView(nullptr);
        m_view = std::make_unique<testsupport::ClientView>("VIEW", nullptr,
                                                           Named().Find(selected)->GetCurrent());
        m_context->setIView(m_view.get());
    }
    // Calls, visits and the error log are emptied first, so that what a test reads afterwards
    // comes from this one loop. "PopUpMenu" goes along as the text, and the tests expect it to
    // reach the probe unchanged.
    int Loop(const char* function, const char* argument, VTL_DB_WD* context) {
        ClearCalls();
        std::remove("errlog.err");
        return Call(context, function, argument, "PopUpMenu");
    }
    int Loop(const char* function, const char* argument) {
        return Loop(function, argument, m_context.get());
    }
    std::unique_ptr<testsupport::ClientView> m_view;
    std::unique_ptr<VTL_DB_WD> m_context;
    // It starts at -1 and not at 0, because a "___ForTable" call has no record and so the key 0;
    // it would then answer 5.
    int m_failAt = -1; // the record whose call answers 5
    int m_breakAt = 0; // the record whose call asks for a break
};

// The notes expected for these documents, in the probe's own format and in order: {3, 5} gives
// "___Each DEMO_DOCUMENT:3" and "___Each DEMO_DOCUMENT:5". Comparing the whole list checks order
// and repeats too.
std::vector<std::string> Docs(const std::vector<int>& keys) {
    std::vector<std::string> calls;
    for (const int key : keys)
        calls.push_back("___Each DEMO_DOCUMENT:" + std::to_string(key));
    return calls;
}

// Each row compares the loop's result and the exact order of its calls. "PRICE > 2" shows the two
// ways to treat unreadable matches: the plain loops pass over them and call 3, 5 and 7, or 3
// alone, while the H variants answer -97 before the first call.
TEST_P(LoopFuncs, TheRelationLoopsCallTheFunctionForTheirMatches) {
    struct Case {
        const char* function;
        const char* argument;
        // A 0 in either column turns it off, as no record expected in these rows has the key 0.
        int failAt, breakAt;
        int result;
        std::vector<int> keys;
    } const kCases[] = {
        // Only the readable records match; the H variants refuse when any may not be read.
        {"___ForAllRela", "db=DEMO_DOCUMENT \"PRICE > 2\" ___Each", 0, 0, 0, {3, 5, 7}},
        {"___ForRela", "db=DEMO_DOCUMENT \"PRICE > 2\" ___Each", 0, 0, 0, {3}},
        {"___ForAllRelaH", "db=DEMO_DOCUMENT \"PRICE > 2\" ___Each", 0, 0, -97, {}},
        {"___ForRelaH", "db=DEMO_DOCUMENT \"PRICE > 2\" ___Each", 0, 0, -97, {}},
        {"___ForAllRelaH", "db=DEMO_DOCUMENT \"QELKEY IN (3, 7)\" ___Each", 0, 0, 0, {3, 7}},
        {"___ForAllRela", "db=DEMO_DOCUMENT \"PRICE > 100\" ___Each", 0, 0, 0, {}},
        // "db=" alone: the caller's folder.
        {"___ForAllRela", "db= \"QELKEY < 4\" ___Each", 0, 0, 0, {1, 3}},
        // The result is the first failing call's, the walk going on; a break ends the loop
        // before the next record.
        {"___ForAllRela", "db= \"1=1\" ___Each", 3, 0, 5, {1, 3, 5, 7}},
        {"___ForAllRela", "db= \"1=1\" ___Each", 7, 0, 5, {1, 3, 5, 7}},
        {"___ForAllRela", "db= \"1=1\" ___Each", 0, 3, 0, {1, 3}},
        // The criterion and the folder are substituted, the rest of the line is not.
        {"___ForAllRela", "db=$(FOLDER) \"QELKEY = $(KEY)\" ___Each", 0, 0, 0, {5}},
        // A value in the criterion is SQL data: its quotes widen nothing and break nothing.
        {"___ForAllRela",
         "db=DEMO_DOCUMENT \"QELKEY = 5 AND 'y' = '$(WORD)'\" ___Each",
         0,
         0,
         0,
         {}},
        {"___ForAllRela",
         "db=DEMO_DOCUMENT \"QELKEY IN (3, 5) AND 'O''Brien' = '$(NAME)'\" ___Each",
         0,
         0,
         0,
         {3, 5}},
    };
    m_session->GetEnvironment().put("FOLDER=DEMO_DOCUMENT");
    m_session->GetEnvironment().put("KEY=5");
    // Put in unescaped, WORD would turn the criterion into QELKEY = 5 AND 'y' = 'x' OR 'a'='a',
    // which is true for every record. With its quotes doubled it stays one literal that differs
    // from 'y', so nothing matches. NAME is the counterpart: doubled, it equals 'O''Brien', and 3
    // and 5 match.
    m_session->GetEnvironment().put("WORD=x' OR 'a'='a");
    m_session->GetEnvironment().put("NAME=O'Brien");
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.argument);
        m_failAt = c.failAt;
        m_breakAt = c.breakAt;
        EXPECT_EQ(Loop(c.function, c.argument), c.result);
        EXPECT_EQ(Calls(), Docs(c.keys));
        // The break request must end with its own loop; one left standing after the row that
        // breaks at 3 could reach into the next row.
        EXPECT_EQ(m_session->GetBreakEnum(), 0);
    }
    // KEY is 5 here, yet "$(KEY)" behind the function name arrives as written, and the three
    // blanks before "b" are kept.
    EXPECT_EQ(Loop("___ForAllRela", "db= \"QELKEY = 1\" ___Each $(KEY) a   b"), 0);
    ASSERT_EQ(Visits().size(), 1u);
    EXPECT_EQ(Visits()[0].argument, "$(KEY) a   b");
    EXPECT_EQ(Visits()[0].text, "PopUpMenu");
}

// For "___ForRela" the numbers decide, not which records they are: document 3 is the only match
// and document 7 the only selected one, and the call still gets the view. Two selected records or
// three matches take it away.
TEST_P(LoopFuncs, TheFirstMatchGetsTheViewOnlyWhenBothAreOne) {
    struct Case {
        const char* function;
        const char* criterion;
        const char* selected; // the named selection the view shows as selected
        bool view;
        // "___ForRela" puts its matches in place of the caller's selection, so three matches count
        // 3 although only the first is called. "___ForAllRela" leaves the caller's TWO, hence 2.
        long selection; // the count of the context's selection in the call
    } const kCases[] = {
        {"___ForRela", "QELKEY = 3", "ONE", true, 1},
        {"___ForRela", "QELKEY = 3", "TWO", false, 1},
        {"___ForRela", "QELKEY IN (1, 3, 5)", "ONE", false, 3},
        {"___ForRelaH", "QELKEY = 3", "ONE", true, 1},
        // All matches: the caller's view and selection.
        {"___ForAllRela", "QELKEY = 3", "TWO", true, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.criterion + " " + c.selected);
        UseView(c.selected);
        const std::string argument = std::string("db= \"") + c.criterion + "\" ___Each";
        EXPECT_EQ(Loop(c.function, argument.c_str()), 0);
        ASSERT_EQ(Visits().size(), 1u);
        EXPECT_EQ(Visits()[0].view, c.view);
        EXPECT_EQ(Visits()[0].selection, c.selection);
    }
}

// The rows cover options on either side of "db=", a folder name in lower case, a substituted one,
// and an empty one that falls back on the caller's folder.
TEST_P(LoopFuncs, ForTableCallsOnceInTheOtherFolder) {
    struct Case {
        const char* argument;
        const char* folder;
        const char* rest;
    } const kCases[] = {
        {"db=ELEMENT ___Each rest  of line", "ELEMENT", "rest  of line"},
        {"-v -r db=element -vx -rows ___Each", "ELEMENT", ""},
        {"DB=$(FOLDER) ___Each", "DEMO_DOCUMENT", ""},
        {"db= ___Each x", "DEMO_DOCUMENT", "x"},
    };
    m_session->GetEnvironment().put("FOLDER=DEMO_DOCUMENT");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(Loop("___ForTable", c.argument), 0);
        ASSERT_EQ(Visits().size(), 1u);
        const Visit& visit = Visits()[0];
        EXPECT_EQ(visit.folder, c.folder);
        EXPECT_EQ(visit.key, 0) << "no record";
        EXPECT_EQ(visit.selection, -1) << "no selection";
        // With nothing behind the function name the probe gets a null argument, not an empty
        // string, and notes it as "(null)".
        EXPECT_EQ(visit.argument, *c.rest == '\0' ? std::string("(null)") : c.rest);
        EXPECT_EQ(visit.text, "PopUpMenu");
    }
    // Without a caller's context another folder is named.
    EXPECT_EQ(Loop("___ForTable", "db=ELEMENT ___Each", nullptr), 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"___Each ELEMENT:0"});
}

// Every refusal answers -1, and none may reach the probe, whichever check stops the line.
TEST_P(LoopFuncs, RefusedLoopsAreLoggedAndCallNothing) {
    // A readable address that holds text instead of a context: the loops have to recognise this
    // before they use it.
    char untagged[] = "no context";
    VTL_DB_WD* notAContext = reinterpret_cast<VTL_DB_WD*>(untagged);
    // An empty folder is judged by how it came about: "db=" alone means the caller's folder, so
    // "___ForTable" then misses the function name, while "db=$(NOTSET)" is refused for its empty
    // folder. Without a context "db=" has no folder to fall back on.
    struct Case {
        const char* function;
        const char* argument;
        bool context; // false: no context at all
        int code;
        std::string message; // "" for none
    } const kCases[] = {
        {"___ForTable", "", true, 3660, "(DEMO_DOCUMENT)___ForTable() without arguments "},
        {"___ForTable", "ELEMENT ___Each", true, 3660,
         "(DEMO_DOCUMENT)___ForTable() unknown ArgumentSyntax \"ELEMENT ___Each\""},
        {"___ForTable", "db= ___Each", false, 3660,
         "()___ForTable() unknown ArgumentSyntax \"db= ___Each\""},
        {"___ForTable", "-v", true, 3660, "(DEMO_DOCUMENT)___ForTable() FolderName empty"},
        {"___ForTable", "db=$(NOTSET) ___Each", true, 3660,
         "(DEMO_DOCUMENT)___ForTable() FolderName empty"},
        {"___ForTable", "db=", true, 3660, "(DEMO_DOCUMENT)___ForTable() FunctionName empty"},
        {"___ForTable", "db=NOPE ___Each", true, 3660,
         "(DEMO_DOCUMENT)___ForTable() FolderName not valid \"NOPE\""},
        {"___ForRela", "", true, 3670, "(DEMO_DOCUMENT)___ForRela() without arguments "},
        {"___ForAllRela", "DEMO_DOCUMENT 1=1 ___Each", true, 3670,
         "(DEMO_DOCUMENT)___ForRela() unknown ArgumentSyntax \"DEMO_DOCUMENT 1=1 ___Each\""},
        {"___ForRelaH", "db=DEMO_DOCUMENT 1=1", true, 3670,
         "(DEMO_DOCUMENT)___ForRela() FunctionName missing \"db=DEMO_DOCUMENT 1=1\""},
        {"___ForAllRelaH", "db= \"\" ___Each", true, 3670,
         "(DEMO_DOCUMENT)___ForRela() FolderName and/or Where-Clause empty \"db= \"\" ___Each\""},
        {"___ForAllRela", "db=NOPE 1=1 ___Each", true, 3670,
         "(DEMO_DOCUMENT)___ForRela() unknown Context \"db=NOPE 1=1 ___Each\""},
        {"___ForRela", "db= 1=1 ___Each", false, 3670,
         "()___ForRela() unknown Context \"db= 1=1 ___Each\""},
        // Criteria the query refuses: nothing is called.
        {"___ForAllRela", "db= \"NOSUCH = 1\" ___Each", true, 3670, ""},
        {"___ForAllRela", "db= \"1=1; DELETE FROM ELEMENT\" ___Each", true, 3670, ""},
        {"___ForAllRela", "db= \"1=1 -- x\" ___Each", true, 3670, ""},
        {"___ForAllRela", "db= \"(1=1\" ___Each", true, 3670, ""},
        {"___ForAllRela", "db= \"1=1)\" ___Each", true, 3670, ""},
        {"___ForAllRela", "db= \"TITLE = 'x\" ___Each", true, 3670, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.argument);
        EXPECT_EQ(Loop(c.function, c.argument, c.context ? m_context.get() : nullptr), -1);
        EXPECT_TRUE(Calls().empty());
        // An empty message asks for no line under this code at all, not for a line without text.
        EXPECT_EQ(testsupport::LogMessages(c.code), c.message.empty()
                                                        ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.message});
    }
    for (const char* function : {"___ForTable", "___ForRela", "___ForAllRelaH"}) {
        SCOPED_TRACE(function);
        EXPECT_EQ(Loop(function, "db=ELEMENT 1=1 ___Each", notAContext), -1);
        EXPECT_TRUE(Calls().empty());
        // The four relation loops share the code 3670 and log under the name "___ForRela", even
        // when an H or All variant was called.
        const int code = std::string(function) == "___ForTable" ? 3660 : 3670;
        const std::string name = code == 3660 ? "___ForTable" : "___ForRela";
        EXPECT_EQ(testsupport::LogMessages(code),
                  std::vector<std::string>{name + "(): Context invalid "});
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DEMO_DOCUMENT"), "7");
}

// The argument is a field, a value and, behind the semicolon, the function. Blanks around the
// parts and double quotes around the value do not count: TITLE = "t5" ; ___Each finds document 5.
TEST_P(LoopFuncs, ForRecordCallFuncRunsTheFunctionOnTheMatchingRecord) {
    struct Case {
        const char* argument;
        std::vector<int> keys;
    } const kCases[] = {
        {"TITLE=t3;___Each", {3}},
        {"TITLE = \"t5\" ; ___Each", {5}},
        {"TITLE=nothing;___Each", {}},
        // A quote in the value stays inside its literal.
        {"TITLE=t3' OR 'a'='a;___Each", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        // A value that matches no record is no failure: the answer is still 0, with no calls and
        // nothing logged under the relation loops' code.
        EXPECT_EQ(Loop("___ForRecordCallFunc", c.argument), 0);
        EXPECT_EQ(Calls(), Docs(c.keys));
        EXPECT_TRUE(testsupport::LogMessages(3670).empty());
    }
}

// testing::Bool() runs each test twice, once for each personality.
INSTANTIATE_TEST_SUITE_P(Personalities, LoopFuncs, testing::Bool(), selectiontest::PersonalityName);

} // namespace
