// Criteria stay inside the parentheses the query puts them in, read as the database of the
// connection's personality reads them: square brackets and double quotes quote names on MS SQL,
// double quotes on Oracle, backquotes nowhere. Criteria that would leave through a quote the
// check read otherwise are refused on both personalities, as the query and the hidden-records
// count refuse them.
#include "dataobjects/selection_criteria.h"
#include "dataobjects/selection_test_support.h"
#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dataobjects::CriteriaReading;
using selectiontest::SelectionOnDatabase;

// The criteria: [a'] is a name to the database, so the ")" behind it closes the
// criteria's parentheses; a reading of ' as the only quote finds one text '] = 1) OR ... ([b'.
constexpr const char* kLeavesThroughBrackets = "[a'] = 1) OR (1=1) OR ([b'] = 1";

TEST(SelectionEnclosureCheck, EachPersonalityReadsItsOwnQuotes) {
    struct Case {
        std::string criteria;
        bool msSql;
        bool oracle;
    } const kCases[] = {
        {kLeavesThroughBrackets, false, false},
        {"CAST(1 AS [a']) = 1) OR (1=1) OR (CAST(1 AS [b']) = 1", false, false},
        {"`a'` = 1) OR (1=1) OR (`b'` = 1", false, false},
        {"CAST(1 AS `(`) = 1) OR (1=1) OR (CAST(1 AS `)`) = 1", false, false},
        {"\"a'\" = 1) OR (1=1) OR (\"b'\" = 1", false, false},
        // Names and texts as each personality quotes them.
        {"[TITLE] = 't1'", true, false},
        {"[odd)name] = 1 AND [x]](y] = 2", true, false},
        {"\"A)\" = 1 AND \"B\"\"(\" = 2", true, true},
        {"TITLE = '`' OR TITLE = '[' OR TITLE = ']'", true, true},
        {"TITLE = N'x)' AND OWNER = 'it''s ('", true, true},
        // Nothing a personality reads as a quote may stay open or hide the rest.
        {"[TITLE = 1", false, false},
        {"`TITLE` = 1", false, false},
        {"TITLE = 1 ]", true, false},
        {"TITLE = 1 /* a /* nested */ comment */", false, false},
        {std::string("TITLE = 1\0) OR (1 = 1", 22), false, false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(dataobjects::CriteriaStayEnclosed(c.criteria, CriteriaReading::MSSql), c.msSql)
            << c.criteria;
        EXPECT_EQ(dataobjects::CriteriaStayEnclosed(c.criteria, CriteriaReading::Oracle), c.oracle)
            << c.criteria;
        EXPECT_EQ(dataobjects::CriteriaStayEnclosed(platform::com::AnsiToWide(c.criteria)),
                  c.msSql && c.oracle)
            << c.criteria;
    }
}

class SelectionEnclosure : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogInAsAnnaOfTech(); // reads t1, t3, t5 and t7
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionEnclosure, testing::Values(false, true),
                         selectiontest::PersonalityName);

TEST_P(SelectionEnclosure, CriteriaThatLeaveThroughAQuotedNameAreRefused) {
    const char* const kLeaving[] = {
        kLeavesThroughBrackets,
        "CAST(1 AS [a']) = 1) OR (1=1) OR (CAST(1 AS [b']) = 1",
        "CAST(1 AS `a'`) = 1) OR (1=1) OR (CAST(1 AS `b'`) = 1",
        "CAST(1 AS `(`) = 1) OR (1=1) OR (CAST(1 AS `)`) = 1",
    };
    for (const char* criteria : kLeaving) {
        CComPtr<IVantrelSelection> selection = NewSelection();
        ASSERT_EQ(selection->DoUpdate(), S_OK);
        ASSERT_EQ(selection->And(logintest::B(criteria)), S_OK);
        EXPECT_EQ(selection->DoUpdate(), E_FAIL) << criteria;
        EXPECT_EQ(SortValues(selection), "t1,t3,t5,t7") << criteria; // entries kept
        VARIANT_BOOL hidden = 7;
        EXPECT_EQ(selection->HasHiddenElements(&hidden), E_FAIL) << criteria;
        EXPECT_EQ(hidden, VARIANT_FALSE) << criteria;
    }
    const std::string log = testsupport::ReadFile("dw_error.err");
    EXPECT_NE(log.find("criteria refused, they would end their condition: [a']"),
              std::string::npos);
}

// Names quoted as the personality quotes them still select, within the read rights.
TEST_P(SelectionEnclosure, NamesQuotedAsThePersonalityQuotesThemSelect) {
    const std::string criteria =
        GetParam() ? "\"TITLE\" = 't1' OR \"TITLE\" = 't6'" : "[TITLE] = 't1' OR \"TITLE\" = 't6'";
    CComPtr<IVantrelSelection> selection = NewSelection();
    ASSERT_EQ(selection->And(logintest::B(criteria.c_str())), S_OK);
    ASSERT_EQ(selection->DoUpdate(), S_OK) << criteria;
    EXPECT_EQ(SortValues(selection), "t1");
}

// Oracle quotes no name with brackets: such criteria are refused there.
TEST_P(SelectionEnclosure, BracketsQuoteNamesOnMSSqlAlone) {
    CComPtr<IVantrelSelection> selection = NewSelection();
    ASSERT_EQ(selection->And(logintest::B("[TITLE] = 't3'")), S_OK);
    if (GetParam()) {
        EXPECT_EQ(selection->DoUpdate(), E_FAIL);
    } else {
        ASSERT_EQ(selection->DoUpdate(), S_OK);
        EXPECT_EQ(SortValues(selection), "t3");
    }
}

} // namespace
