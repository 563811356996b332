// The reference checks chkref and hashidden on the demo documents of a logged-in session, on both
// personalities: the query's selection, the condition on each of its records, the otherwise text
// when nothing matches, and what the user may not read.
#include "base/product_identity.h"
#include "dataobjects/selection_test_support.h"
#include "interfaces/record_buffer_interface.h"
#include "script/cond_func_registry.h"
#include "script/evaluate_text.h"
#include "script/expr_error.h"
#include "script/expr_eval_state.h"
#include "script/vtl_db_wd.h"

#include <string>
#include <vector>

namespace {

using namespace script;
using scripttest::Evaluate;
using selectiontest::SelectionOnDatabase;

// The titles of the records the test condition was asked about, in order.
std::vector<std::string> g_asked;

// cheap(): TRUE when the context's record has a price below 5.
int cheap(EvalState* state) {
    // A handler for the registry: it reads the record through the evaluation's context and hands
    // its answer back with setResultBool.
    VTL_DB_WD* context = builtin_context(state);
    IRecordBuffer* record = context != nullptr ? context->getIRecordBuffer() : nullptr;
    CComVariant price;
    CComVariant title;
    // No record, a failed read or a price that is no number gives FALSE before the title is noted,
    // so g_asked lists just the records whose price was compared.
    if (record == nullptr || FAILED(record->GetValue(CComVariant(u"PRICE"), &price)) ||
        FAILED(price.ChangeType(VT_R8)))
        return state->setResultBool(state, 0);
    record->GetValue(CComVariant(u"TITLE"), &title);
    title.ChangeType(VT_BSTR);
    g_asked.push_back(CComBSTR(title.bstrVal).ToAnsi());
    return state->setResultBool(state, price.dblVal < 5 ? 1 : 0);
}

// Prepares a logged-in session and a context for expressions. A test first calls OnDocument to
// choose the context's record, then evaluates text against m_context.
class ReferenceChecks : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogInAsAnnaOfTech(); // reads t1 (1.5), t3 (3.5), t5 (5.5), t7 (7.5)
        // SetUp runs again for each test, which works because registering the same name, count and
        // handler once more also returns 0.
        ASSERT_EQ(condfunc_register("cheap", 0, cheap), 0);
        m_context.setCU(m_session.p);
    }
    void TearDown() override {
        // The context is reset while the base class still has its session and database up; the
        // base TearDown comes last.
        m_context.init();
        // The product identity is one shared instance, so a mask set by one test would otherwise
        // reach the next.
        CProductIdentity::GetInstance()->SetDebugMaskForTest(0);
        SelectionOnDatabase::TearDown();
    }
    // The context's record: the document of that title.
    void OnDocument(const char* title) {
        // Looks the document up by title with a selection and takes the first record. A failed
        // assertion here leaves just this helper, not the calling test.
        CComPtr<IVantrelSelection> selection = NewSelection();
        ASSERT_EQ(
            selection->And(CComBSTR(std::string_view("TITLE = '" + std::string(title) + "'"))),
            S_OK);
        ASSERT_EQ(selection->DoUpdate(), S_OK);
        CComPtr<IRecordBuffer> record;
        ASSERT_EQ(selection->GetRecordAt(0, &record), S_OK);
        m_context.setIRecordBuffer(record);
    }
    VTL_DB_WD m_context;
};

// chkref asks the condition record by record and stops at the first FALSE. "PRICE > 2" selects t3,
// t5 and t7; cheap() holds for 3.5 and fails for 5.5, so t7 is not asked. With no match, the
// otherwise text is evaluated on the context's own record: t1 gives TRUE, t7 with 7.5 gives FALSE.
TEST_P(ReferenceChecks, TheConditionHoldsForEveryRecordOrTheOtherwiseTextDecides) {
    struct Case {
        const char* on; // the context's document
        const char* call;
        const char* value;
        std::vector<std::string> asked;
    } const kCases[] = {
        {"t1", "chkref(\"PRICE < 5\", \"cheap()\", \"0\")", "TRUE", {"t1", "t3"}},
        {"t1", "chkref(\"PRICE > 2\", \"cheap()\", \"1\")", "FALSE", {"t3", "t5"}},
        {"t1", "chkref(\"  db=DEMO_DOCUMENT  PRICE < 2\", \"cheap()\", \"0\")", "TRUE", {"t1"}},
        {"t1", "chkref(\"PRICE > 100\", \"0\", \"cheap()\")", "TRUE", {"t1"}},
        {"t7", "chkref(\"PRICE > 100\", \"1\", \"cheap()\")", "FALSE", {"t7"}},
        {"t1", "chkref(\"TITLE = 't2'\", \"0\", \"1\")", "TRUE", {}}, // t2 is not readable
        {"t1", "chkref(\"db=ELEMENT NAME = 'x'\", \"1\", \"0\")", "FALSE", {}},
    };
    for (const Case& c : kCases) {
        OnDocument(c.on);
        // The list is global, so titles from the case before must go first.
        g_asked.clear();
        const scripttest::Evaluated got = Evaluate(&m_context, c.call);
        EXPECT_EQ(got.code, 0) << c.call;
        EXPECT_EQ(got.value, c.value) << c.call;
        EXPECT_EQ(g_asked, c.asked) << c.call;
    }
}

// An unknown database and a broken condition are errors, while a valid query without a match gives
// code 0 and a log line saying that the otherwise text is evaluated.
TEST_P(ReferenceChecks, ASelectionThatCannotBeMadeGives1050) {
    OnDocument("t1");
    CProductIdentity::GetInstance()->SetDebugMaskForTest(53);
    struct Case {
        const char* call;
        int code;
        const char* line;
    } const kCases[] = {
        {"chkref(\"db=NOPE A = 1\", \"1\", \"1\")", kExprInvalidArgument,
         "(DEMO_DOCUMENT)chkref() could not create Selection \"db=NOPE A = 1\""},
        {"chkref(\"PRICE >\", \"1\", \"1\")", kExprInvalidArgument,
         "(DEMO_DOCUMENT)chkref() could not create Selection \"PRICE >\""},
        {"chkref(\"PRICE > 100\", \"1\", \"1\")", 0,
         "(DEMO_DOCUMENT)chkref() PRICE > 100 -> kein Treffer (1 wird evaluiert)"},
    };
    for (const Case& c : kCases) {
        const scripttest::Evaluated got = Evaluate(&m_context, c.call);
        EXPECT_EQ(got.code, c.code) << c.call;
        // The log is searched, not compared whole, so lines from the earlier cases do not disturb;
        // the expected texts differ from case to case.
        EXPECT_NE(testsupport::ReadFile("errlog.err").find(c.line), std::string::npos) << c.call;
    }
}

TEST_P(ReferenceChecks, HashiddenTellsWhetherTheQueryMatchesUnreadableRecords) {
    OnDocument("t1");
    // One unreadable match is enough: t1 is readable and t6 is not, so the query for both gives
    // TRUE. The last query closes a parenthesis it did not open; placed inside a bracketed
    // condition it would split that condition into two alternatives, so it must be refused.
    struct Case {
        const char* call;
        int code;
        const char* value;
    } const kCases[] = {
        {"hashidden(\"TITLE = 't2'\")", 0, "TRUE"},
        {"hashidden(\"TITLE = 't1'\")", 0, "FALSE"},
        {"hashidden(\"db=DEMO_DOCUMENT TITLE IN ('t1', 't6')\")", 0, "TRUE"},
        {"hashidden(\"db=NOPE A = 1\")", kExprInvalidArgument, "(none)"},
        {"hashidden(\"\")", kExprInvalidArgument, "(none)"},
        {"hashidden(\"1 = 1) OR (1 = 1\")", kExprInvalidArgument, "(none)"},
    };
    for (const Case& c : kCases) {
        const scripttest::Evaluated got = Evaluate(&m_context, c.call);
        EXPECT_EQ(got.code, c.code) << c.call;
        EXPECT_EQ(got.value, c.value) << c.call;
    }
    // With a session but no record, hashidden ends with -1 and not with the invalid-argument code.
    VTL_DB_WD withoutRecord;
    withoutRecord.setCU(m_session.p);
    EXPECT_EQ(Evaluate(&withoutRecord, "hashidden(\"TITLE = 't2'\")").code, -1);
}

// Runs the whole fixture twice, once with false and once with true as the parameter.
INSTANTIATE_TEST_SUITE_P(Personalities, ReferenceChecks, testing::Values(false, true),
                         selectiontest::PersonalityName);

} // namespace
