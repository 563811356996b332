// The database-specific tokens on both personalities: the fragments they give in a folder's
// context, each used in a selection criterion that the folder's server runs, and the
// database-specific list that changes nothing else.
#include "script/subst_dbspec.h"

#include "base/date_text.h"
#include "base/heap_text.h"
#include "dataobjects/selection_test_support.h"
#include "platform/com/code_page.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

namespace {

using selectiontest::SelectionOnDatabase;

// Today, and the day before, as YYYYMMDD.
std::string Day(int daysBack) {
    std::time_t time = std::time(nullptr) - static_cast<std::time_t>(daysBack) * 24 * 3600;
    char stamp[16];
    timestamp_fmt(stamp, time);
    return std::string(stamp, 8);
}

class SubstDBSpecTest : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogInAsAnnaOfTech();
        m_context.setIFolder(Folder());
    }
    void TearDown() override {
        m_context.init();
        SelectionOnDatabase::TearDown();
    }

    // The text through the session's normal list in the folder's context.
    std::string Normal(const std::string& text) {
        return m_session->GetSubstFuncListNormal()
            .Substitute(&m_context, text.c_str())
            .value_or("(none)");
    }
    // The folder's answer to a request of its dialect.
    std::string Answer(const char* request) {
        BSTR out = nullptr;
        EXPECT_EQ(Folder()->Substitute(logintest::B(request), &out), S_OK);
        const std::string text = platform::com::BstrToAnsi(out);
        SysFreeString(out);
        return text;
    }
    // The titles of the documents ANNA reads that meet the criteria, the criteria substituted in
    // the folder's context first.
    std::string Titles(const std::string& criteria) {
        CComPtr<IVantrelSelection> selection = NewSelection();
        const std::string sql = Normal(criteria);
        EXPECT_EQ(selection->And(logintest::B(sql)), S_OK) << sql;
        EXPECT_EQ(selection->DoUpdate(), S_OK) << sql;
        return SortValues(selection);
    }

    VTL_DB_WD m_context;
};

INSTANTIATE_TEST_SUITE_P(Personalities, SubstDBSpecTest, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(SubstDBSpecTest, TokensGiveTheFragmentsOfTheFoldersDialect) {
    const bool oracle = GetParam();
    const std::string isNull = oracle ? "NVL(" : "ISNULL(";
    const std::string length = oracle ? "LENGTH(" : "LEN(";
    const std::string date = Answer("#(DB_SPECIFIC_DATE 20240131)");
    m_session->GetEnvironment().put("D=20240131");
    struct Case {
        const char* text;
        std::string want;
    };
    const Case kCases[] = {
        {"#(DBSpec_ISNULL TITLE)", isNull + "TITLE,' ')"},
        {"#(DBSpec_ISNULL PRICE)", isNull + "PRICE,0)"},
        // Integer fields take 0 as well, which both servers read as a number.
        {"#(DBSpec_ISNULL RIGHTS)", isNull + "RIGHTS,0)"},
        {"#(DBSpec_ISNULL RELEASED)", isNull + "RELEASED,NULL)"},
        {"#(DBSpec_ISNULL NOSUCH)", ""},
        {"#(DBSPEC_LEN REVISION)", length + "REVISION)"},
        {"#( dbspec_len   a + b  )", length + "a + b)"},
        {"#(DBSpec_Len)", ""},
        {"#(DBSpec_ToDay)", Answer("#(DB_GET_TODAY_STRING)")},
        {"#(DBSPEC_TODAY  )", Answer("#(DB_GET_TODAY_STRING)")},
        {"#(DBSpec_ToDay x)", ""},
        {"#(DBSpec_YesterDay)", Answer("#(DB_GET_YESTERDAY_STRING)")},
        {"#(DBSpec_Exclusive_Lock)", Answer("#(DBSPEC_EXCLUSIVE_LOCK)")},
        {"#(DBSpec_Filename it's_a)", "LOWER('%it''s|_a') ESCAPE '|'"},
        {"#(DBSpec_Date 20240131)", date},
        {"#(DBSpec_Date '20240131')", date},
        {"#(DBSpec_Date \"$(D)\")", date},
        {"#(DBSpec_Date 2024013199)", date},
        {"#(DBSpec_Date 20240229)", Answer("#(DB_SPECIFIC_DATE 20240229)")},
        {"#(DBSpec_Date 20230229)", ""},
        {"#(DBSpec_Date 20240230)", ""},
        {"#(DBSpec_Date 2024ab01)", ""},
        {"#(DBSpec_Date '2024'0131')", ""},
        {"#(DBSpec_Date '')", ""},
        // Signs the date's check reads as numbers, and a quote after them.
        {"#(DBSpec_Date +2+1+1'x)", ""},
        {"#(DBSpec_Date 2024+1+1)", ""},
        {"#(DBSpec_Date)", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // A hash call's result loses its trailing blanks.
        std::string want = c.want;
        while (!want.empty() && want.back() == ' ')
            want.pop_back();
        EXPECT_EQ(Normal(c.text), want);
    }
    EXPECT_NE(date, "");
}

TEST_P(SubstDBSpecTest, WithoutAFolderEveryTokenDeclines) {
    VTL_DB_WD bare;
    bare.setCU(m_session.p);
    SubstFuncList& list = m_session->GetSubstFuncListDBSpec();
    for (const char* text : {"#(DBSpec_Len TITLE)", "#(DBSpec_ToDay)", "#(DBSpec_ISNULL TITLE)",
                             "#(DBSpec_Date 20240131)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(list.Substitute(nullptr, text), text);
        EXPECT_EQ(list.Substitute(&bare, text), text);
    }
}

TEST_P(SubstDBSpecTest, TheDatabaseSpecificListChangesOnlyItsTokens) {
    const std::string length = GetParam() ? "LENGTH(" : "LEN(";
    const std::string isNull = GetParam() ? "NVL(" : "ISNULL(";
    EXPECT_EQ(m_session->GetSubstFuncListDBSpec().Substitute(
                  &m_context, "#(DBSpec_Len TITLE) #(VTLOS) #(x) $(NOSUCH)"),
              length + "TITLE) #(VTLOS) #(x) ");
    EXPECT_EQ(Answer("#DB_SPECIFIC_ONLY x=#(DBSpec_Len TITLE) #(VTLOS) AND #(DBSpec_ISNULL PRICE)"),
              "#DB_SPECIFIC_ONLY x=" + length + "TITLE) #(VTLOS) AND " + isNull + "PRICE,0)");
}

TEST_P(SubstDBSpecTest, FragmentsRunInSelectionCriteria) {
    // t1 released today, t3 yesterday, t5 on 31 January 2024; t7 renamed with a quote and
    // locked.
    const std::string date = Normal("#(DBSpec_Date 20240131)");
    Run("UPDATE DEMO_DOCUMENT SET RELEASED = " + date + " WHERE QELKEY = 5");
    Run("UPDATE DEMO_DOCUMENT SET TITLE = 't7''s', RIGHTS = 1153 WHERE QELKEY = 7");
    struct Case {
        const char* criteria;
        const char* want;
    };
    const Case kCases[] = {
        {"#(DBSpec_ISNULL TITLE) = 't1'", "t1"},
        {"#(DBSpec_ISNULL PRICE) > 3", "t3,t5,t7's"},
        {"#(DBSpec_ISNULL RIGHTS) = 0", "t5"},
        {"#(DBSpec_ISNULL RELEASED) IS NULL", "t1,t3,t7's"},
        {"#(DBSpec_Len TITLE) > 2", "t7's"},
        {"RELEASED = #(DBSpec_Date 20240131)", "t5"},
        {"RELEASED = #(DBSpec_Date '20240131')", "t5"},
        {"#(DBSpec_Exclusive_Lock)", "t7's"},
        {"LOWER(TITLE) LIKE #(DBSpec_Filename T7'S)", "t7's"},
        {"LOWER(TITLE) LIKE #(DBSpec_Filename T%)", "t1,t3,t5,t7's"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.criteria);
        EXPECT_EQ(Titles(c.criteria), c.want);
    }

    // Today and yesterday as the server sees them: a day that ends meanwhile is tried again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string today = Day(0);
        for (const auto& [key, day] : {std::pair{1, today}, std::pair{3, Day(1)}})
            Run("UPDATE DEMO_DOCUMENT SET RELEASED = " + Normal("#(DBSpec_Date " + day + ")") +
                " WHERE QELKEY = " + std::to_string(key));
        const std::string onToday = Titles("RELEASED #(DBSpec_ToDay)");
        const std::string onYesterday = Titles("RELEASED #(DBSpec_YesterDay)");
        if (Day(0) != today)
            continue;
        EXPECT_EQ(onToday, "t1");
        EXPECT_EQ(onYesterday, "t3");
        break;
    }
}

} // namespace
