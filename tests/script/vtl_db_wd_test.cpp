/*
 * Checks the context and the expression functions that depend on it without a database. Doubles
 * for folders, selections and views are set on a context, and expressions are then evaluated as
 * text against it. The selection and view doubles count their references, so a test can see that
 * the context gives back what it takes. Tests of error reports remove errlog.err before each case
 * and then look for the expected line, which ties a line to the case that wrote it.
 */
#include "script/vtl_db_wd.h"

#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_bstr.h"
#include "script/evaluate_text.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"
#include "support/log_lines.h"
#include "support/selection_double.h"
#include "support/temp_dir.h"
#include "support/view_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace script;
using testsupport::LinesWithCode;

namespace {

using scripttest::Evaluate;
using scripttest::Evaluated;

// Lives on the stack, so Release only counts and deletes nothing. The count starts at 0; a test
// that ends with 0 has seen as many releases as references.
class SelectionDouble : public testsupport::SelectionDouble {
public:
    explicit SelectionDouble(LONG count) : m_count(count) {}
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT get_Count(LONG* count) override {
        *count = m_count;
        return S_OK;
    }
    int refs = 0;

private:
    LONG m_count;
};

// A client view with an optional parent; it records the actions it is asked for.
class ViewDouble : public testsupport::ViewDouble {
public:
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT get_Name(BSTR* name) override { return CComBSTR(u"DocList").CopyTo(name); }
    // Answers only when asked about itself. As COM requires, the selection is handed out with a
    // reference that the caller must release.
    HRESULT get_Selected(IViewBase* view, IVantrelSelection** out) override {
        *out = view == this ? selected : nullptr;
        if (*out == nullptr)
            return E_FAIL;
        (*out)->AddRef();
        return S_OK;
    }
    // The top of the chain is a null parent with S_OK, not an error, so a caller has to check the
    // pointer as well as the result.
    HRESULT get_Parent(IViewBase** out) override {
        *out = parent;
        if (parent != nullptr)
            parent->AddRef();
        return S_OK;
    }
    // Recorded as action, a mark if a table was given, and id: action 4 without a table and with
    // id 0 becomes "4/0". The answer is whatever the test has set.
    HRESULT NotifyAction(LONG action, BSTR table, LONG id) override {
        actions.push_back(std::to_string(action) + (table ? "+table" : "") + "/" +
                          std::to_string(id));
        return answer;
    }

    int refs = 0;
    IViewBase* parent = nullptr;
    IVantrelSelection* selected = nullptr;
    HRESULT answer = S_OK;
    std::vector<std::string> actions;
};

TEST(VtlDbWd, OnlyTheWholeTagMakesAContext) {
    VTL_DB_WD context;
    EXPECT_EQ(as_vtl_db_wd(&context), &context);
    char noNul[16];
    // Eleven bytes are the ten characters and the NUL after them, so an X stands where the tag has
    // its NUL.
    std::memcpy(noNul, "VTL_DB_WDX", 11);
    EXPECT_EQ(as_vtl_db_wd(noNul), nullptr);
    EXPECT_EQ(as_vtl_db_wd(nullptr), nullptr);
    // A copy of a real context would have depth 1. Depth 0 shows that an untagged source is not
    // copied and a fresh context results.
    const VTL_DB_WD fromUntagged(reinterpret_cast<const VTL_DB_WD*>(noNul));
    EXPECT_EQ(fromUntagged.depth, 0);
    // The evaluator treats an untagged context as none: chkref answers -1.
    EXPECT_EQ(Evaluate(noNul, "chkref(\"a\", \"b\", \"c\")").code, -1);
}

TEST(VtlDbWd, CopiesAreOneLevelDeeperAndShareTheModule) {
    VTL_DB_WD context;
    context.setModuleName("proc/demo.dbq");
    // Each description is put in quotes and joined to the earlier ones with a comma and a blank. A
    // text of blanks adds nothing.
    EXPECT_STREQ(context.addModuleDesc("a"), "\"a\"");
    EXPECT_STREQ(context.addModuleDesc("b"), "\"a\", \"b\"");
    EXPECT_STREQ(context.addModuleDesc("  "), "\"a\", \"b\"");
    EXPECT_EQ(std::strlen(context.getModuleDesc()), 8u); // "a", blank, "b"
    context.setRootEntity("QEL.DOC");
    // The argument points into the value being replaced, so the setter must not lose the old text
    // before it has taken the new one.
    context.setRootEntity(context.getRootEntity()); // its own value
    context.callFlags = 0x8000;
    // Raises the count of the original, so that the 1 expected of grandChild below shows that a
    // copy counts its own references.
    context.AddRef();
    const VTL_DB_WD child(context);
    const VTL_DB_WD grandChild(&child);
    EXPECT_EQ(child.depth, 1);
    EXPECT_EQ(grandChild.depth, 2);
    EXPECT_STREQ(grandChild.getModuleName(), "proc/demo.dbq");
    EXPECT_STREQ(grandChild.getModuleDesc(), "\"a\", \"b\"");
    EXPECT_STREQ(grandChild.getRootEntity(), "QEL.DOC");
    EXPECT_EQ(grandChild.callFlags, 0x8000u);
    EXPECT_EQ(grandChild.refCount, 1);
    EXPECT_EQ(context.setModuleName(""), std::string());
    EXPECT_STREQ(VTL_DB_WD().getModuleDesc(), "");
}

TEST(VtlDbWd, ACopyOnAnotherFolderNamesThatFolder) {
    testsupport::FolderDouble documents("DOCS", "QEL.DOC");
    testsupport::FolderDouble elements("ELEMENTS", "QEL.ELEMENT");
    VTL_DB_WD context;
    context.setIFolder(&documents);
    EXPECT_STREQ(context.getFolderName(), "DOCS");
    // The copy starts with the folder of the original. Changing or clearing it afterwards must
    // leave the original on DOCS.
    VTL_DB_WD child(context);
    child.setIFolder(&elements);
    EXPECT_STREQ(child.getFolderName(), "ELEMENTS");
    child.setIFolder(nullptr);
    EXPECT_STREQ(child.getFolderName(), "");
    EXPECT_STREQ(context.getFolderName(), "DOCS");
}

TEST(VtlDbWd, InterfacesHoldOneReferenceAndSelectedCountsComeFromViewOrSelection) {
    SelectionDouble selection(5);
    SelectionDouble shown(3);
    ViewDouble view;
    view.selected = &shown;
    {
        // The inner scope destroys the context before the counts are read, so the zeros below
        // include what its destructor releases.
        VTL_DB_WD context;
        EXPECT_EQ(context.getSelectedCount(), -1);
        context.setISelection(&selection);
        // Setting the same selection again must not add a second reference.
        context.setISelection(&selection);
        EXPECT_EQ(selection.refs, 1);
        EXPECT_EQ(context.getSelectedCount(), 5);
        context.setIView(&view);
        EXPECT_EQ(context.getSelectedCount(), 3); // the view's selection wins
        view.selected = nullptr;
        // A view without a selection gives -1; the count does not fall back to the 5 of the
        // context's own selection.
        EXPECT_EQ(context.getSelectedCount(), -1);
        char* name = context.getViewName();
        EXPECT_STREQ(name, "DocList");
        // The name is the caller's and was allocated with malloc.
        std::free(name);
        {
            const VTL_DB_WD copy(context);
            EXPECT_EQ(view.refs, 2);
        }
        EXPECT_EQ(view.refs, 1);
    }
    EXPECT_EQ(view.refs, 0);
    EXPECT_EQ(selection.refs, 0);
    // Each successful get_Selected added a reference; 0 shows that getSelectedCount released it.
    EXPECT_EQ(shown.refs, 0);
}

// The call climbs from the context's view through middle to top and asks only there. The values
// tell the cases apart: -1 without a context, -2 without a view, 0 if top agrees and 1 if it
// fails.
TEST(VtlDbWd, ChkobligatoryAsksTheTopMostView) {
    ViewDouble top;
    ViewDouble middle;
    ViewDouble view;
    view.parent = &middle;
    middle.parent = &top;
    VTL_DB_WD context;
    EXPECT_EQ(Evaluate(nullptr, "chkobligatory()").value, "-1");
    EXPECT_EQ(Evaluate(&context, "chkobligatory()").value, "-2");
    context.setIView(&view);
    EXPECT_EQ(Evaluate(&context, "chkobligatory()").value, "0");
    top.answer = E_FAIL;
    EXPECT_EQ(Evaluate(&context, "chkobligatory()").value, "1");
    // One entry for each of the two calls that had a view.
    EXPECT_EQ(top.actions, (std::vector<std::string>{"4/0", "4/0"}));
    EXPECT_TRUE(view.actions.empty());
    EXPECT_TRUE(middle.actions.empty());
    // The views passed on the way up are released again.
    EXPECT_EQ(middle.refs, 0);
    EXPECT_EQ(top.refs, 0);
}

// The result is 1 or 0 for the condition and the negated error code on failure, so a caller must
// not take every nonzero result for true. An empty or blank condition gives 0 without a log line,
// and the text "false" counts as false. The log tells a text that does not compile ("1 +") from
// one that fails when it runs ("1 / 0").
TEST(VtlDbWd, CheckConditionWritesItsLines) {
    VTL_DB_WD context;
    struct Case {
        const char* text;
        int result;
        const char* line; // the 4000 line, or null
    } const kCases[] = {
        {"", 0, nullptr},
        {"  ", 0, nullptr},
        {"2 > 1", 1, nullptr},
        {"\"false\"", 0, nullptr},
        {"1 +", -kExprUnexpectedEnd, "SyntaxError:\"1 +\""},
        {"1 / 0", -kExprDivisionByZero, "EvaluationError:\"1 / 0\""},
        {"nosuch()", -kExprUnknownFunction, "EvaluationError:\"nosuch()\""},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        EXPECT_EQ(context.checkCondition(c.text), c.result) << c.text;
        EXPECT_EQ(LinesWithCode("errlog.err", 4000), c.line ? 1 : 0) << c.text;
        if (c.line) {
            EXPECT_NE(testsupport::ReadFile("errlog.err").find(c.line), std::string::npos);
        }
    }
    // An empty or blank right asks for nothing and is granted. A named right is refused here, as
    // the context has no record.
    EXPECT_EQ(context.hasTypeRights(""), 1);
    EXPECT_EQ(context.hasElementRights("  "), 1);
    EXPECT_EQ(context.hasTypeRights("R"), 0);
    EXPECT_EQ(context.getFileType(), "");
    EXPECT_FALSE(context.isLocked());
}

TEST(VtlDbWd, ChkrefChecksItsContextAndArguments) {
    // It has neither a session nor a record. Expressions that need a record, like the @(TITLE) in
    // the second argument of chkref, are therefore refused, as is hashidden.
    VTL_DB_WD context;
    struct Case {
        const void* context;
        const char* call;
        int code;
        const char* line;
    } const kCases[] = {
        {nullptr, "chkref(\"db=DOCS a=1\", \"b\", \"c\")", -1,
         "Error: invalid Context calling: chkref( \"db=DOCS a=1\",\"b\",\"c\" )"},
        {&context, "chkref(\"\", \"b\", \"c\")", kExprInvalidArgument,
         "Error: invalid empty Argument calling: chkref( \"\",\"b\",\"c\" )"},
        {&context, "chkref(\"a\", \"@(TITLE) == 1\", \"c\")", kExprInvalidArgument,
         "Warning: Context without Record (check Arg 2), calling: chkref( \"a\",\"@(TITLE) == "
         "1\",\"c\" ) "},
        {&context, "hashidden(\"a\")", -1, nullptr},
        {&context, "taskrunning(\"\")", kExprInvalidArgument, nullptr},
        {nullptr, "taskrunning(\"x\")", -1, nullptr},
        {&context, "isknown(\"\")", kExprInvalidArgument, nullptr},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        EXPECT_EQ(Evaluate(c.context, c.call).code, c.code) << c.call;
        if (c.line) {
            EXPECT_EQ(LinesWithCode("errlog.err", 2000), 1) << c.call;
            EXPECT_NE(testsupport::ReadFile("errlog.err").find(c.line), std::string::npos)
                << c.call;
        }
    }
}

TEST(VtlDbWd, ContextFunctionsWithASession) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    VTL_DB_WD context;
    // Types are compared without regard to case, and a type counts as its own parent. Numbers, an
    // empty type or no context give FALSE rather than an error.
    struct Case {
        const void* context;
        const char* text;
        const char* value;
    } const kCases[] = {
        {&context, "isEtype(\"QEL.DOC\", \"qel.doc\")", "TRUE"},
        {&context, "isEtype(\"QEL.DOC\", \"QEL.PART\")", "FALSE"},
        {&context, "isParentObj(\"QEL.DOC\", \"QEL.DOC\")", "TRUE"},
        {&context, "isEtype(\"QEL.DOC\", \"\")", "FALSE"},
        {&context, "isEtype(1, \"1\")", "FALSE"},
        {&context, "isEtype(\"QEL.DOC\")", "FALSE"}, // the record's type: none here
        {nullptr, "isEtype(\"QEL.DOC\", \"QEL.DOC\")", "FALSE"},
        {&context, "islocked() || mylock() || lock()", "FALSE"},
        {&context, "doc0exist() || docexist(1)", "FALSE"},
        {&context, "GuiViewExist(\"DocList\")", "FALSE"},
        {&context, "isknown(\"NoSuchSymbol\")", "FALSE"},
        {&context, "taskrunning(\"exe:no-such-program-anywhere\")", "FALSE"},
    };
    // The rows hold the address of the context, so they see the session although it is set after
    // the table is built.
    context.setCU(session);
    for (const Case& c : kCases) {
        const Evaluated got = Evaluate(c.context, c.text);
        // Code 0 shows that FALSE is an answer and not the trace of a failed evaluation.
        EXPECT_EQ(got.code, 0) << c.text;
        EXPECT_EQ(got.value, c.value) << c.text;
    }
}

} // namespace
