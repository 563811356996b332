// A selection reads only what the session user may read, on both personalities: the read-rights
// clause over owner, owner group and everybody (restricted to groups where the view has
// WORLD_GROUP), its text on each dialect, and criteria that cannot widen it.
#include "database/vantrel_connection.h"
#include "dataobjects/selection_test_support.h"

namespace {

using selectiontest::SelectionOnDatabase;

class SelectionRights : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogIn();
        AddDocuments();
    }
    // The rights condition of bit n in the folder connection's dialect.
    std::string Bit(int n) {
        CVantrelConnection connection(m_session.p, Folder()->GetConnectionHandle());
        return connection.GetRightsBitCondition(n).ToAnsi();
    }
    std::string ViewName() {
        CComBSTR view;
        Folder()->GetViewNameBstr(view);
        return view.ToAnsi();
    }
};

TEST_P(SelectionRights, EachUserReadsWhatTheClauseAllows) {
    struct Case {
        const char* user;
        const char* groups;
        const char* want;
    } const kCases[] = {
        {"ANNA", "TECH", "t1,t3,t5,t7"},
        {"anna", "X", "t1,t3,t5"}, // the owner compared without case
        {"BERT", "SALES", "t2,t3,t4,t5,t7"},
        {"CARL", "SALES.TECH", "t2,t3,t4,t5,t7"},
        {"CARL", "", "t3,t5"}, // one empty group name
    };
    for (const Case& c : kCases) {
        ActAs(c.user, c.groups);
        CComPtr<IVantrelSelection> selection = NewSelection();
        ASSERT_EQ(selection->DoUpdate(), S_OK) << c.user;
        EXPECT_EQ(SortValues(selection), c.want) << c.user << " " << c.groups;
    }
}

TEST_P(SelectionRights, CriteriaNeverWidenTheClauseAndEscapingOnesAreRefused) {
    ActAs("ANNA", "TECH");
    constexpr const char* kRefused = nullptr;
    struct Case {
        const char* criteria;
        const char* want;
    } const kCases[] = {
        {"TITLE = 't6' OR 1 = 1", "t1,t3,t5,t7"},
        {"PRICE > 2 AND PRICE < 6", "t3,t5"},
        {"(TITLE = 't1' OR TITLE = 't3') AND PRICE > 2", "t3"},
        {"OWNER_GROUP IS NULL", "t1,t3,t5"},
        {"TITLE IN ('t1', 't5;--', 'it''s /*')", "t1"},
        {"1=1) OR (1=1", kRefused},
        {"1=1; DELETE FROM DEMO_DOCUMENT", kRefused},
        {"1=1 -- the rest", kRefused},
        {"1=1 /* the rest", kRefused},
        {"(1=1", kRefused},
        {"TITLE = 't1", kRefused},
    };
    for (const Case& c : kCases) {
        CComPtr<IVantrelSelection> selection = NewSelection();
        ASSERT_EQ(selection->DoUpdate(), S_OK);
        ASSERT_EQ(selection->And(logintest::B(c.criteria)), S_OK);
        const HRESULT hr = selection->DoUpdate();
        if (c.want == kRefused) {
            EXPECT_EQ(hr, E_FAIL) << c.criteria;
            EXPECT_EQ(SortValues(selection), "t1,t3,t5,t7") << c.criteria; // entries kept
        } else {
            EXPECT_EQ(hr, S_OK) << c.criteria;
            EXPECT_EQ(SortValues(selection), c.want) << c.criteria;
        }
    }
    const std::string log = testsupport::ReadFile("dw_error.err");
    EXPECT_NE(log.find("Selection DoUpdate: Query=SELECT QELKEY,TITLE FROM"), std::string::npos);
    EXPECT_EQ(log.find("DELETE FROM DEMO_DOCUMENT e"), std::string::npos) << "nothing was sent";
    CComPtr<IVantrelSelection> all = NewSelection();
    ActAs("ANNA", "TECH.SALES");
    ASSERT_EQ(all->DoUpdate(), S_OK);
    EXPECT_EQ(SortValues(all), "t1,t2,t3,t4,t5,t7") << "no document was deleted";
}

TEST_P(SelectionRights, QueryTextOnEachDialect) {
    TraceQueries();
    ActAs("O'Neil", "G'1.G2");
    const std::string clause =
        "( ( ((e.WORLD_GROUP IN ( 'G''1', 'G2' )) OR (e.WORLD_GROUP IS NULL)) AND (" + Bit(20) +
        " ) ) OR( ( UPPER(e.OWNER) = UPPER('O''Neil') ) AND (" + Bit(0) +
        ") ) OR( (e.OWNER_GROUP IN ( 'G''1', 'G2' )) AND (" + Bit(10) + " ) ) OR e.RIGHTS IS NULL)";
    const std::string head = "SELECT QELKEY";
    const std::string source = " FROM " + ViewName() + " e WHERE " + clause;
    const std::string hint = GetParam() ? "" : " OPTION(FAST 5000)";
    struct Case {
        const char16_t* sortField;
        const char16_t* direction;
        const char16_t* price; // a PRICE > condition when set
        const char* disableHint;
        std::string want;
    } const kCases[] = {
        {u"TITLE", u"desc", u"1,5", "0",
         head + ",TITLE" + source + " AND (PRICE > 1.5) ORDER BY TITLE DESC" + hint},
        {u"QELKEY", u"", nullptr, "1", head + source + " ORDER BY QELKEY"},
        {nullptr, nullptr, nullptr, "0", head + source + hint},
    };
    for (const Case& c : kCases) {
        m_session->GetEnvironment().put(
            (std::string("DisableFastFirstRowHint=") + c.disableHint).c_str());
        CComPtr<IVantrelSelection> selection = NewSelection("DEMO_DOCUMENT", nullptr);
        if (c.sortField != nullptr) {
            ASSERT_EQ(selection->SetSortFields(CComBSTR(c.sortField), CComBSTR(c.direction)), S_OK);
        }
        if (c.price != nullptr) {
            ASSERT_EQ(
                selection->AddANDCriterium(CComBSTR(u"PRICE"), CComBSTR(c.price), CComBSTR(u">")),
                S_OK);
        }
        ASSERT_EQ(selection->DoUpdate(), S_OK) << c.want;
        EXPECT_EQ(LastExecuted(), c.want);
    }
}

TEST_P(SelectionRights, ViewWithoutWorldGroupLetsEverybodyRead) {
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, RIGHTS) VALUES "
        "(901, 'ET', 'e1', 'BERT', " +
        std::to_string(selectiontest::kWorldRead) + ")");
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, RIGHTS) VALUES "
        "(902, 'ET', 'e2', 'BERT', " +
        std::to_string(selectiontest::kOwnerRead) + ")");
    TraceQueries();
    ActAs("ANNA", "SALES");
    CComPtr<IVantrelSelection> selection = NewSelection("ELEMENT", u"NAME");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    EXPECT_EQ(SortValues(selection), "e1");
    const std::string executed = LastExecuted();
    EXPECT_NE(executed.find(" e WHERE (" + Bit(20) + " OR( ( UPPER(e.OWNER)"), std::string::npos)
        << executed;
    EXPECT_EQ(executed.find("WORLD_GROUP"), std::string::npos) << executed;
}

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionRights, testing::Values(false, true),
                         selectiontest::PersonalityName);

} // namespace
