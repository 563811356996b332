// The view-parent calls over a chain of client views (own view, its parent, the root) holding
// documents of DOCS in their focus: the parent's and the root's record, the view each focus is
// asked with, cycles of parents, missing parents and empty focuses, and the client's parent and
// root records used without a view. References taken on views and selections are given back.
#include "script/subst_gui_view_parent.h"
#include "subst_record_fixture.h"
#include "support/client_view.h"

#include "dataobjects/named_record_buffer.h"
#include "interfaces/vantrel_user_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;
using testsupport::ClientView;
using testsupport::RecordListSelection;

class GuiViewParent : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Run("INSERT INTO DOCS (QELKEY, IDENT, TITLE) VALUES (3, 'C3', 'Gear')");
        m_a1 = Record("DOCS", "QELKEY = 1");
        m_b2 = Record("DOCS", "QELKEY = 2");
        m_c3 = Record("DOCS", "QELKEY = 3");
    }
    // The entries that keep the client's parent and root records, as a script makes them.
    void KeepParentAndRootRecords() {
        NamedRecordBuffer* named = m_session->GetNamedRecordBuffers();
        for (const char* name : {"__GuiViewParent__", "__GuiViewRoot__"})
            ASSERT_EQ(named->RecordBuffer_Create(Folder("DOCS"), name), 0) << name;
    }
    void TearDown() override {
        m_a1.Release();
        m_b2.Release();
        m_c3.Release();
        RecordSubstitution::TearDown();
    }
    // The text substituted in the context of the view (none: a context without a view) and the
    // record C3.
    std::string In(IViewBase* view, const char* text) {
        VTL_DB_WD context;
        OnRecord(context, "DOCS", "QELKEY = 3");
        context.setIView(view);
        return Normal(text, &context).value_or("(none)");
    }

    CComPtr<IRecordBuffer> m_a1, m_b2, m_c3;
};

INSTANTIATE_TEST_SUITE_P(Personalities, GuiViewParent, testing::Values(false),
                         selectiontest::PersonalityName);

TEST_P(GuiViewParent, TheParentsAndTheRootsFocusedRecordInAChainOfThreeViews) {
    RecordListSelection rootFocus({m_a1}), middleFocus({m_b2, m_a1}), ownFocus({m_c3});
    ClientView root("Root", &rootFocus, nullptr);
    ClientView middle("Middle", &middleFocus, nullptr);
    ClientView own("Own", &ownFocus, nullptr);
    middle.SetParent(&root);
    own.SetParent(&middle);
    struct Case {
        IViewBase* view;
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {&own, "#(GUIViewParent #(IDENT))", "B2"},
        {&own, "#(GUIViewRoot #(IDENT))", "A1"},
        {&own, "[#( guiviewparent : #(TITLE) of #(IDENT))]", "[Valve of B2]"},
        {&own, "#(GUIVIEWROOT:#(TITLE))|#(GUIViewRoot\t#(DBNAME))", "Pump|from the field"},
        {&middle, "#(GUIViewParent #(IDENT))|#(GUIViewRoot #(IDENT))", "A1|A1"},
        // A view without a parent has none, and is its own root.
        {&root, "[#(GUIViewParent #(IDENT))]|#(GUIViewRoot #(IDENT))", "[]|A1"},
        // Not the call: another keyword, nothing to substitute.
        {&own, "[#(GUIViewParents #(IDENT))][#(GUIViewParent )][#(GUIViewRoot)]", "[][][]"},
        {&own, "#(GUIViewParent #(IDENT)", "#(GUIViewParent C3"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(In(c.view, c.text), c.want) << c.text;

    // The parent's focus is asked with the calling view, the root's with none.
    In(&own, "#(GUIViewParent x)");
    EXPECT_EQ(middle.focusAskedWith, &own);
    In(&own, "#(GUIViewRoot x)");
    EXPECT_EQ(root.focusAskedWith, nullptr);
    for (const ClientView* view : {&root, &middle, &own})
        EXPECT_EQ(view->References(), 0);
    for (const RecordListSelection* focus : {&rootFocus, &middleFocus, &ownFocus})
        EXPECT_EQ(focus->References(), 0);
}

TEST_P(GuiViewParent, ACycleOfParentsEndsAtTheFirstViewMetTwice) {
    RecordListSelection aFocus({m_a1}), bFocus({m_b2}), cFocus({m_c3});
    ClientView a("A", &aFocus, nullptr), b("B", &bFocus, nullptr), own("Own", &cFocus, nullptr);
    struct Case {
        std::vector<std::pair<ClientView*, IViewBase*>> parents;
        const char* want;
    };
    const Case kCases[] = {
        {{{&own, &a}, {&a, &b}, {&b, &a}}, "A1"},
        {{{&own, &a}, {&a, &b}, {&b, &own}}, "C3"},
        {{{&own, &own}}, "C3"},
    };
    for (const Case& c : kCases) {
        for (ClientView* view : {&a, &b, &own})
            view->SetParent(nullptr);
        for (const auto& [view, parent] : c.parents)
            view->SetParent(parent);
        EXPECT_EQ(In(&own, "#(GUIViewRoot #(IDENT))"), c.want) << c.want;
    }
    for (const ClientView* view : {&a, &b, &own})
        EXPECT_EQ(view->References(), 0);
}

TEST_P(GuiViewParent, FocusesWithoutARecordAndParentsThatCannotBeAsked) {
    RecordListSelection emptyFocus, ownFocus({m_c3});
    ClientView withoutFocus("NoFocus", nullptr, nullptr);
    ClientView empty("Empty", &emptyFocus, nullptr);
    ClientView own("Own", &ownFocus, nullptr);
    for (ClientView* parent : {&withoutFocus, &empty}) {
        own.SetParent(parent);
        EXPECT_EQ(In(&own, "[#(GUIViewParent #(IDENT))][#(GUIViewRoot #(IDENT))]"), "[][]")
            << "a parent whose focus fails or is empty";
    }
    // A view that cannot be asked for its parent counts as no view: the client's records stand
    // in, and there are none yet.
    own.SetParentFails();
    EXPECT_EQ(In(&own, "[#(GUIViewParent #(IDENT))][#(GUIViewRoot #(IDENT))]"), "[][]");
    KeepParentAndRootRecords();
    ASSERT_EQ(m_session->SetParentRecord(m_b2), S_OK);
    EXPECT_EQ(In(&own, "#(GUIViewParent #(IDENT))"), "B2");
    EXPECT_EQ(own.References(), 0);
}

TEST_P(GuiViewParent, WithoutAViewTheClientsParentAndRootRecordsStandIn) {
    const char* text = "[#(GUIViewParent #(IDENT):#(TITLE))][#(GUIViewRoot #(IDENT))]";
    EXPECT_EQ(In(nullptr, text), "[][]");
    KeepParentAndRootRecords();
    ASSERT_EQ(m_session->SetParentRecord(m_b2), S_OK);
    EXPECT_EQ(In(nullptr, text), "[B2:Valve][]");
    ASSERT_EQ(m_session->SetRootRecord(m_a1), S_OK);
    EXPECT_EQ(In(nullptr, text), "[B2:Valve][A1]");
    // Setting none removes the parent record.
    ASSERT_EQ(m_session->SetParentRecord(nullptr), S_OK);
    EXPECT_EQ(In(nullptr, text), "[][A1]");
    // Without a working-data context the calls are not taken.
    EXPECT_EQ(Normal("[#(GUIViewRoot x)]"), "[]");
}

TEST(GuiViewKeyword, KeywordsAndKinds) {
    struct Case {
        const char* text;
        int found;
        int length;
        int kind;
    };
    const Case kCases[] = {
        {"GUIViewParent x", 1, 13, 0},   {"guiviewroot\tx", 1, 11, 1},
        {"GUIViewParent  :x", 1, 13, 0}, {"GUIViewRoot:x", 1, 11, 1},
        {"GUIViewParentx", 0, 0, 0},     {"GUIViewRoot", 0, 0, 0},
        {"GUIView x", 0, 0, 0},          {"", 0, 0, 0},
    };
    for (const Case& c : kCases) {
        int length = 0;
        int kind = 0;
        EXPECT_EQ(parseGuiViewKeyword(c.text, &length, &kind), c.found) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
    }
    EXPECT_EQ(parseGuiViewKeyword(nullptr, nullptr, nullptr), 0);
}

} // namespace
