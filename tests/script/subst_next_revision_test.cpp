// The next revision on both personalities, over a history folder and a base folder that both
// carry read rights (a RIGHTS field): the successor of the highest revision of both in each
// range, the record's own revision when nobody holds it, the start key, rows nobody may read
// left out, key fields, a key holding a quote, and the calls that give nothing.
#include "script/subst_next_revision.h"
#include "subst_record_fixture.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;

class NextRevisionCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const std::string rights = "OWNER varchar(30), OWNER_GROUP varchar(30), RIGHTS int";
        Run("DROP TABLE HISTORY_PART");
        Run("CREATE TABLE HISTORY_PART (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, IDENT "
            "varchar(40), NAME varchar(10), REVISION varchar(40), " +
            rights + ")");
        for (const char* table : {"PARTS", "DRAFTS"})
            Run(std::string("CREATE TABLE ") + table +
                " (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, IDENT varchar(40), NAME varchar(10), "
                "REVISION varchar(40), ENTITY_TYPE varchar(40), " +
                rights + ")");
        ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "BaseFolder", "PARTS", 0));
    }
    // The rows of an element: in the history, in the base folder, and the record the call runs
    // on, a new one not stored in either (in DRAFTS, with its revision; null: none).
    std::string NextOn(const std::string& ident, const std::vector<std::string>& history,
                       const std::vector<std::string>& base, const char* revision,
                       const char* text = "#(NextRevision)") {
        const auto literal = [](const std::string& text) {
            std::string quoted = "'";
            for (const char c : text)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            return quoted + "'";
        };
        for (const std::string& row : history)
            Run("INSERT INTO HISTORY_PART (QELKEY, IDENT, NAME, REVISION) VALUES (" +
                std::to_string(++m_key) + ", " + literal(ident) + ", 'n', " + literal(row) + ")");
        for (const std::string& row : base)
            Run("INSERT INTO PARTS (QELKEY, IDENT, NAME, REVISION, ENTITY_TYPE) VALUES (" +
                std::to_string(++m_key) + ", " + literal(ident) + ", 'n', " + literal(row) +
                ", 'DEMO.DRAWING')");
        const int record = ++m_key;
        Run("INSERT INTO DRAFTS (QELKEY, IDENT, NAME, REVISION, ENTITY_TYPE) VALUES (" +
            std::to_string(record) + ", " + literal(ident) + ", 'n', " +
            (revision != nullptr ? literal(revision) : "NULL") + ", 'DEMO.DRAWING')");
        VTL_DB_WD context;
        OnRecord(context, "DRAFTS", "QELKEY = " + std::to_string(record));
        return Normal(text, &context).value_or("(none)");
    }
    void Range(const char* range, const char* startKey = "") {
        ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "HIS_KeyGenRange", range, 0));
        ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "HIS_StartKey", startKey, 0));
    }

    int m_key = 0;
};

INSTANTIATE_TEST_SUITE_P(Personalities, NextRevisionCalls, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(NextRevisionCalls, TheKeyAfterTheHighestRevisionOfBothFolders) {
    struct Case {
        const char* range;
        const char* ident;
        std::vector<std::string> history;
        std::vector<std::string> base;
        const char* revision; // the record's own; null: none
        const char* want;
    };
    const Case kCases[] = {
        {"A", "E1", {"A", "B"}, {}, nullptr, "C"},
        {"A", "E2", {"B", "A"}, {"B"}, "B", "C"},
        // AA in the base folder stands above Z in the history.
        {"A", "E3", {"Z"}, {"AA"}, "AA", "AB"},
        {"A", "E4", {"AA", "Z"}, {"Y"}, "Y", "AB"},
        // A revision nobody holds yet is handed out again.
        {"A", "E5", {"A", "B"}, {}, "X", "X"},
        {"a", "E6", {"a", "z"}, {}, "z", "aa"},
        // Decimal revisions keep their length.
        {"0", "E7", {"8", "9"}, {}, nullptr, "10"},
        {"0", "E8", {"0098", "0099"}, {}, "0099", "0100"},
        {"0",
         "E9",
         {"123456789012345678901234567890"},
         {},
         nullptr,
         "123456789012345678901234567891"},
        // Digits and letters.
        {"X", "E10", {"8", "9"}, {}, "9", "A"},
        {"X", "E11", {"Z"}, {}, nullptr, "00"},
        // An unknown or empty range counts as letters.
        {"?", "E12", {"C"}, {}, nullptr, "D"},
        {"", "E13", {"C"}, {}, nullptr, "D"},
        // A key holding a quote selects exactly its own rows.
        {"A", "O'NEIL", {"F"}, {}, nullptr, "G"},
        {"A", "O", {"B"}, {}, nullptr, "C"},
    };
    for (const Case& c : kCases) {
        Range(c.range);
        EXPECT_EQ(NextOn(c.ident, c.history, c.base, c.revision), c.want) << c.ident;
    }
}

TEST_P(NextRevisionCalls, WithoutRevisionsTheStartKey) {
    struct Case {
        const char* range;
        const char* startKey;
        const char* want;
    };
    const Case kCases[] = {
        {"A", "", "A"}, {"a", "", "a"}, {"X", "", "1"}, {"0", "", "1"}, {"A", "S$(ONE)", "S1"},
    };
    m_session->GetEnvironment().put("ONE=1");
    int element = 0;
    for (const Case& c : kCases) {
        Range(c.range, c.startKey);
        EXPECT_EQ(NextOn("NEW" + std::to_string(++element), {}, {}, nullptr), c.want) << c.range;
    }
}

TEST_P(NextRevisionCalls, RowsNobodyMayReadAreNotCounted) {
    Range("A");
    Run("INSERT INTO HISTORY_PART (QELKEY, IDENT, REVISION, OWNER, RIGHTS) VALUES (900, 'HIDDEN', "
        "'Q', 'SOMEBODY', 0)");
    Run("INSERT INTO PARTS (QELKEY, IDENT, REVISION, OWNER, RIGHTS) VALUES (901, 'HIDDEN', 'R', "
        "'SOMEBODY', 0)");
    ActAs("ANNA", "TECH");
    TraceQueries();
    EXPECT_EQ(NextOn("HIDDEN", {"A", "B"}, {}, nullptr), "C");
    // The base folder was read behind its read-rights condition.
    const std::string query = LastExecuted();
    EXPECT_NE(query.find("PARTS e WHERE"), std::string::npos) << query;
    EXPECT_NE(query.find("e.RIGHTS IS NULL) AND (REVISION IS NOT NULL AND IDENT = 'HIDDEN')"),
              std::string::npos)
        << query;
}

TEST_P(NextRevisionCalls, KeyFieldsAndCallsThatGiveNothing) {
    Range("A");
    NextOn("K1", {"A"}, {}, nullptr);
    struct Case {
        const char* text;
        const char* want;
    };
    // The rows of K1: history A.
    const Case kCases[] = {
        {"#(NextRevision IDENT NAME)|#(NextRevision: IDENT)|#(nextrevision\t\"IDENT\")", "B|B|B"},
        // A field the record lacks is reported and skipped.
        {"#(NextRevision NOSUCH IDENT)", "B"},
        // No field left, not the keyword, no parentheses.
        {"a#(NextRevision NOSUCH)b#(NextRevisions)c", "abc"},
        {"#NextRevision", "#NextRevision"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(NextOn("K1", {}, {}, "", c.text), c.want) << c.text;
    EXPECT_EQ(
        testsupport::LogMessages(4169),
        (std::vector<std::string>{"Fehler bei #NextRevision. Feld NOSUCH existiert nicht !",
                                  "Fehler bei #NextRevision. Feld NOSUCH existiert nicht !"}));
    // Without a working-data context the call is not taken.
    EXPECT_EQ(Normal("a#(NextRevision)b"), "ab");
}

} // namespace
