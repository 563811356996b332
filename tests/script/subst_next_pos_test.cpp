// The next free position or number among a parent's links in XREF_ELEMENT, on both
// personalities: steps and starts, gaps filled, counters compared as numbers although POSITION
// is kept as text, other relationships and fields, arguments that count as their defaults, and
// the calls that give nothing.
#include "interfaces/substitution_result.h"
#include "script/subst_next_pos.h"
#include "subst_record_fixture.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;

class NextPosCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        struct Link {
            int parent;
            const char* relationship;
            const char* position;
            const char* number;
        } const kLinks[] = {
            {1, "QEL.XREF.PART", "5", "NULL"},     {1, "QEL.XREF.PART", "25", "NULL"},
            {1, "QEL.XREF.PART", "100", "NULL"},   {2, "QEL.XREF.PART", "10", "1"},
            {2, "QEL.XREF.PART", "20", "2"},       {2, "QEL.XREF.PART", "30", "3"},
            {3, "QEL.XREF.PART", "10", "NULL"},    {3, "QEL.XREF.PART", "20", "NULL"},
            {3, "QEL.XREF.PART", "40", "NULL"},    {4, "QEL.XREF.PART", "30", "NULL"},
            {4, "QEL.XREF.PART", "40", "NULL"},    {5, "O'REL", "7", "NULL"},
            {6, "QEL.XREF.DOC.PART", "1", "NULL"}, {7, "QEL.XREF.PART", "10", "NULL"},
            {7, "QEL.XREF.PART", "20", "NULL"},
        };
        int key = 1;
        for (const Link& l : kLinks) {
            std::string relationship;
            for (const char* p = l.relationship; *p; ++p)
                relationship += *p == '\'' ? std::string("''") : std::string(1, *p);
            Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
                "POSITION, NUMBER1) VALUES (" +
                std::to_string(key++) + ", " + std::to_string(l.parent) + ", 100, '" +
                relationship + "', '" + l.position + "', " + l.number + ")");
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, NextPosCalls, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(NextPosCalls, TheFirstFreeMultipleOfTheStep) {
    m_session->GetEnvironment().put("PARENT=2");
    // Expressions need a working-data context: any record's will do.
    VTL_DB_WD context;
    OnRecord(context, "DOCS", "QELKEY = 1");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        // No links: the start, raised to a multiple of the step.
        {"#(NextPos 9)|#(NextPos 9 10)|#(NextPos 9 10 25)", "1|10|30"},
        // Counting begins at the lowest used number at or above the start.
        {"#(NextPos 2 10)|#(NextPos 3 10)|#(NextPos 4 10 10)", "40|30|50"},
        {"#(NextPos 4 10 25)|#(NextPos 7 10 25)", "50|30"},
        // Numbers, not texts: 100 lies above 25.
        {"#(NextPos 1 1 10)|#(NextPos 1)|#(NextPos 1 1 26)|#(NextPos 1 50)", "26|6|101|150"},
        // Other relationships, one with a quote.
        {"#(NextPos 6)|#(NextPos 6 1 1 QEL.XREF.DOC.PART)|#(NextPos 5 1 1 \"O'REL\")", "1|2|8"},
        // A step not above 0 counts as 1, a start that does not begin with a digit as 1.
        {"#(NextPos 2 0)|#(NextPos 2 -5)|#(NextPos 9 1 x)|#(NextPos 9 1 -5)|#(NextPos 9 x 0)",
         "11|11|1|1|1"},
        // Beyond the integer range: bounded to it.
        {"#(NextPos 9 99999999999)|#(NextPos 9 1 99999999999)", "2147483647|2147483647"},
        // A colon after the keyword; arguments that are calls and references.
        {"#(NextPos: 2 10)|#(nextpos $(PARENT) #(== 5 * 2))|#(NextPos\t\"2\" \"10\")", "40|40|40"},
        // A counter field, and NUMBER1 when the first word is no name.
        {"#(NextNumber 2)|#(NextNumber: POSITION 2 10)|#(NextNumber 'POSITION' 3 10)", "4|40|30"},
        {"#(NextNumber NUMBER1 9 5)", "5"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text, &context), c.want) << c.text;
    EXPECT_TRUE(testsupport::LogMessages(4721).empty());
}

TEST_P(NextPosCalls, CallsWithoutANumberGiveNothing) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        // No parent, or one that is no number.
        {"a#(NextPos)b#(NextPos )c", "abc"},
        {"a#(NextPos x)b#(NextPos 1;DELETE)c#(NextPos '1 OR 1=1')d", "abcd"},
        // Not the keyword, or no parentheses.
        {"a#(NextPosition 1)b#(NextNumbers 1)c", "abc"},
        {"#NextPos 1", "#NextPos 1"},
        // A field the table lacks is reported before anything is read.
        {"a#(NextNumber NOSUCH 2)b", "ab"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text), c.want) << c.text;
    EXPECT_EQ(testsupport::LogMessages(4721),
              std::vector<std::string>{
                  "#(NextNumber ...) FieldName 'NOSUCH' unknown in Table 'XREF_ELEMENT'"});
}

// Links that the database fails to read are no parent without links: the call fails, the text
// it is in is not used, and the reason is logged.
TEST_P(NextPosCalls, LinksThatCannotBeReadAreNoneFree) {
    VTL_DB_WD context;
    OnRecord(context, "DOCS", "QELKEY = 1");
    Run("DROP TABLE XREF_ELEMENT");
    for (const char* text : {"a#(NextPos 1)b", "a#(NextNumber 2)b"}) {
        const size_t before = testsupport::LogMessages(4717).size();
        SubstitutionResult result = m_session->SubstituteFunctions(&context, text);
        EXPECT_TRUE(result.failed()) << text;
        EXPECT_EQ(std::move(result).textOr("(failed)"), "(failed)") << text;
        const std::vector<std::string> lines = testsupport::LogMessages(4717);
        ASSERT_EQ(lines.size(), before + 1) << text;
        EXPECT_NE(lines.back().find("the links of the parent cannot be read"), std::string::npos)
            << lines.back();
    }
}

} // namespace
