// The history functions on both personalities: an element's revision rows picked in revision
// order (A to Z, then AA; 1 to 10) counting back from the record's own revision or within a
// window of the latest ones, the history folder of the record's entity type, an IDENT holding a
// quote, the arguments that count as 1, and the calls that vanish.
#include "script/subst_history.h"
#include "subst_record_fixture.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;

class HistoryCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        int key = 100;
        const auto history = [&](const char* table, const std::string& ident,
                                 const std::string& revision) {
            Run(std::string("INSERT INTO ") + table + " (QELKEY, IDENT, REVISION) VALUES (" +
                std::to_string(key++) + ", '" + ident + "', '" + revision + "')");
        };
        // A part with the revisions A to Z and AA, stored in the order of the letters.
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            history("HISTORY_PART", "LETTERS", std::string(1, letter));
        history("HISTORY_PART", "LETTERS", "AA");
        // A document with the revisions 1 to 10, and one whose IDENT holds a quote.
        for (int number = 1; number <= 10; ++number)
            history("HISTORY_DOCUMENT", "NUMBERS", std::to_string(number));
        history("HISTORY_DOCUMENT", "O''NEIL", "A");
        history("HISTORY_DOCUMENT", "O''NEIL", "B");
        history("HISTORY_DOCUMENT", "O", "C");
        struct Document {
            int key;
            const char* ident;
            const char* revision;
            const char* type;
        } const kDocuments[] = {
            {10, "LETTERS", "AA", "'DEMO.DRAWING'"},
            {11, "NUMBERS", "10", "NULL"},
            {12, "NUMBERS", "5", "'QEL.DOC.TEXT'"},
            {13, "NUMBERS", "X", "NULL"},
            {14, "O''NEIL", "B", "NULL"},
            {15, "NUMBERS", "10", "'DEMO.DRAWING'"},
        };
        for (const Document& d : kDocuments)
            Run("INSERT INTO DOCS (QELKEY, IDENT, REVISION, ENTITY_TYPE) VALUES (" +
                std::to_string(d.key) + ", '" + d.ident + "', '" + d.revision + "', " + d.type +
                ")");
    }
    // The text substituted on the document of that key.
    std::string On(int key, const std::string& text) {
        VTL_DB_WD context;
        OnRecord(context, "DOCS", "QELKEY = " + std::to_string(key));
        return Normal(text.c_str(), &context).value_or("(none)");
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, HistoryCalls, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(HistoryCalls, RevisionsCountInRevisionOrder) {
    struct Case {
        int key;
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        // Back from the own revision: AA is the latest, A the oldest.
        {10, "#(GetHisAt 1 #(REVISION))|#(GetHisAt 2 #(REVISION))", "AA|Z"},
        {10, "#(GetHisAt 27 #(REVISION))|#(GetHisAt 28 #(REVISION))|", "A||"},
        {11, "#(GetHisAt 1 #(REVISION))|#(GetHisAt 2 #(REVISION))|#(GetHisAt 10 #(REVISION))",
         "10|9|1"},
        {11, "a#(GetHisAt 11 #(REVISION))b", "ab"},
        {12, "#(gethisat 1 #(REVISION))|#(GetHisAt\t2 @(REVISION))", "5|4"},
        // Within the latest MAXNUM revisions, 1 the oldest of them.
        {11, "#(GetHisTB 1 3 #(REVISION))|#(GetHisTB 3 3 #(REVISION))", "8|10"},
        {11, "#(GetHisTB 1 20 #(REVISION))", "1"},
        {10, "#(GetHisTB 1 3 #(REVISION))", "Y"},
        {12, "#(GetHisTB 1 3 #(REVISION))|#(GetHisTB 1 10 #(REVISION))", "3|1"},
        // A revision that is no history row.
        {13, "a#(GetHisAt 1 #(REVISION))b#(GetHisTB 1 1 #(REVISION))c", "abc"},
        // A part's history is not a document's.
        {15, "a#(GetHisAt 1 #(REVISION))b", "ab"},
        // The rows of exactly the IDENT that holds a quote.
        {14, "#(GetHisAt 1 #(REVISION))|#(GetHisAt 2 #(REVISION))|#(GetHisAt 3 #(REVISION))",
         "B|A|"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(On(c.key, c.text), c.want) << c.key << " " << c.text;
}

TEST_P(HistoryCalls, ArgumentsAndTheRowsFields) {
    m_session->GetEnvironment().put("P=2");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        // A position of 0, below 0, no number or beyond the integer range.
        {"#(GetHisAt 0 #(REVISION))|#(GetHisAt -3 #(REVISION))|#(GetHisAt x #(REVISION))",
         "10|10|10"},
        {"a#(GetHisAt 99999999999999 #(REVISION))b", "ab"},
        {"#(GetHisAt $(P) #(REVISION))|#(GetHisAt #(== 1 + 2) #(REVISION))", "9|8"},
        {"#(GetHisAt \"2\" #(REVISION))", "9"},
        // The expression sees the history row: the document's fields are not there.
        {"#(GetHisAt 2 #(IDENT)/#(TITLE)/#(REVISION))", "NUMBERS//9"},
        // No expression, no position, no blank after the keyword, no parentheses.
        {"a#(GetHisAt 2)b#(GetHisAt)c#(GetHisAt2 x)d", "abcd"},
        {"#GetHisAt 1 x", "#GetHisAt 1 x"},
        {"a#(GetHisTB 4 3 x)b", "ab"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(On(11, c.text), c.want) << c.text;
    EXPECT_EQ(testsupport::LogMessages(4717),
              std::vector<std::string>{"(GetHisTB 4 3 x)b: pos:4 must be less or equal maxnum:3"});
    // Without a working-data context the call declines and vanishes.
    EXPECT_EQ(Normal("a#(GetHisAt 1 x)b"), "ab");
    // The condition functions that ask these calls: a history row and the record's entity type.
    EXPECT_EQ(On(11, "#(== gethisat(2, \"#(REVISION)\"))|#(== gethisat(11, \"x\"))"), "9|!");
    EXPECT_EQ(On(10, "#(== isEtype(\"DEMO.ITEM\"))|#(== isEtype(\"QEL.PART\"))"), "TRUE|FALSE");
}

TEST(HistoryUsage, TheUsageLines) {
    SubstFuncList list(nullptr, true);
    const subst_GetHisAt at(&list);
    const subst_GetHisTB tb(&list);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(at.usage(file), 0);
    EXPECT_EQ(tb.usage(file), 0);
    EXPECT_EQ(at.usage(nullptr), 0);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    std::fclose(file);
    EXPECT_EQ(text,
              "#(GetHisAt  <pos> <VANTREL-Expression>)\n"
              "\tUses current QELKEY to get selection in HISTORY_DOCUMENT Table.\n"
              "\tSubstitutes <VANTREL_Expression> at <pos> Element in reverse Order (1 == latested "
              "REVISION).\n"
              "\tSubstitutes to empty String, if there is no <pos> Element.\n"
              "#(GetHisTB  <pos> <maxnum> <VANTREL-Expression>)\n"
              "\tUses current QELKEY to get selection in HISTORY_DOCUMENT Table.\n"
              "\tSubstitutes <VANTREL_Expression> at Element[f(<pos>,<maxanz>)] Order of "
              "Element:0 == latested REVISION.\n"
              "\t<pos> must be in the Range of 1 <= <pos> <= <maxanz>.\n"
              "\tElementIndex = min(<maxanz>,<Number of Elements>) - <pos>\n"
              "\tSubstitutes to empty String, if ElementIndex is negativ.\n");
}

} // namespace
