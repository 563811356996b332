// The highest key through the stored function, on both personalities: the keys of KEYS (KEY10 of
// ten characters) compared from an offset over a length that the call fits to the field and to
// the start value (with their 4717 lines), the calls that insert nothing with or without a line,
// and start values holding a quote or a comma.
#include "interfaces/substitution_result.h"
#include "script/subst_max_key.h"
#include "subst_record_fixture.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;

class MaxKeyCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Run(std::string("CREATE TABLE KEYS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, KEY10 "
                        "varchar(10), NOTES ") +
            (GetParam() ? "CLOB" : "text") + ")");
        int key = 1;
        for (const char* value :
             {"AB001", "AB010", "AB002", "AC009", "ZZ1", "X''Y''1", "A,B07", "A,C09"})
            Run("INSERT INTO KEYS (QELKEY, KEY10) VALUES (" + std::to_string(key++) + ", '" +
                value + "')");
    }
    // The text substituted in a context of the folder KEYS; none without a folder.
    std::string InKeys(const char* text, bool withFolder = true) {
        VTL_DB_WD context;
        context.setCU(m_session.p);
        if (withFolder)
            context.setIFolder(Folder("KEYS"));
        return Normal(text, &context).value_or("(none)");
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, MaxKeyCalls, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(MaxKeyCalls, TheHighestKeyFromTheOffsetOverTheLength) {
    m_session->GetEnvironment().put("START=AB");
    struct Case {
        const char* text;
        const char* want;
        const char* logged; // the 4717 line, null: none
    };
    const Case kCases[] = {
        // Offset 0: every key; the start value is padded to the field without a word.
        {"#(GetMaxKey KEY10 = AB)", "ZZ1", nullptr},
        {"#( getmaxkey\tKEY10 = 'AB' 0 0)", "ZZ1", nullptr},
        // The keys beginning with AB, compared from the offset.
        {"#(GetMaxKey KEY10 = $(START) 2)", "AB010", nullptr},
        {"#(GetMaxKey KEY10 = AB00200000 2 3)", "AB010", nullptr},
        {"#(GetMaxKey KEY10 = ABXYZ 2 3)", "AB010", nullptr},
        // Shorter than offset and length within the field: padded, the length to the field's end.
        {"#(GetMaxKey KEY10 = AB 2 3)", "AB010",
         "#(GetMaxKey KEY10 = AB 2 3) error Startvalue \"AB\" to short. Postfix removed "},
        // Shorter than the offset: the offset moves to the start value's end.
        {"#(GetMaxKey KEY10 = A 3 2)", "AC009",
         "#(GetMaxKey KEY10 = A 3 2) error Startvalue \"A\" to short. offset adjusted to 1"},
        // Longer than the field: cut.
        {"#(GetMaxKey KEY10 = ABCDEFGHIJKL 1 1)", "AC009", nullptr},
        // Offsets and lengths that are no numbers, negative or beyond the field.
        {"#(GetMaxKey KEY10 = AB x y)|#(GetMaxKey KEY10 = AB -1 -5)|#(GetMaxKey KEY10 = AB 20 50)",
         "ZZ1|ZZ1|ZZ1", nullptr},
        // A quote reaches the function as it is.
        {"#(GetMaxKey KEY10 = X'Y' 1)", "X'Y'1", nullptr},
        // So does a comma: the start value is one value, not part of a call text.
        {"#(GetMaxKey KEY10 = \"A,B\" 3)", "A,B07", nullptr},
        // No key of that start.
        {"[#(GetMaxKey KEY10 = QQ 2)]", "[]", nullptr},
    };
    for (const Case& c : kCases) {
        const size_t before = testsupport::LogMessages(4717).size();
        EXPECT_EQ(InKeys(c.text), c.want) << c.text;
        const std::vector<std::string> lines = testsupport::LogMessages(4717);
        const std::vector<std::string> fresh(lines.begin() + static_cast<long>(before),
                                             lines.end());
        if (c.logged == nullptr) {
            EXPECT_TRUE(fresh.empty()) << c.text << ": " << (fresh.empty() ? "" : fresh[0]);
        } else {
            ASSERT_EQ(fresh.size(), 1u) << c.text;
            EXPECT_NE(fresh[0].find(c.logged), std::string::npos) << fresh[0];
        }
    }
}

TEST_P(MaxKeyCalls, CallsThatInsertNothing) {
    struct Case {
        const char* text;
        const char* logged; // the 4717 line, null: none
    };
    const Case kCases[] = {
        {"[#(GetMaxKey KEY10 AB)]", nullptr},
        {"[#(GetMaxKey KEY10 == AB)]", nullptr},
        {"[#(GetMaxKey = AB)]", "#(GetMaxKey = AB) error Fieldname missing"},
        {"[#(GetMaxKey NOSUCH = AB)]",
         "#(GetMaxKey NOSUCH = AB) error Fieldname \"NOSUCH\" unknown"},
        // A long text: no start value is padded to its length.
        {"[#(GetMaxKey NOTES = AB)]", nullptr},
        // Not the call: no arguments, another keyword.
        {"[#(GetMaxKey )][#(GetMaxKeys KEY10 = AB)][#(GetMaxKey:KEY10 = AB)]", nullptr},
    };
    for (const Case& c : kCases) {
        const size_t before = testsupport::LogMessages(4717).size();
        const std::string want =
            std::string(c.text).find("][") != std::string::npos ? "[][][]" : "[]";
        EXPECT_EQ(InKeys(c.text), want) << c.text;
        const std::vector<std::string> lines = testsupport::LogMessages(4717);
        ASSERT_EQ(lines.size() - before, c.logged ? 1u : 0u) << c.text;
        if (c.logged != nullptr) {
            EXPECT_NE(lines.back().find(c.logged), std::string::npos) << lines.back();
        }
    }
    // Without a folder the call is not taken.
    EXPECT_EQ(InKeys("[#(GetMaxKey KEY10 = AB)]", false), "[]");
}

// A view that the database fails to read is no view without such a key: the call fails, the
// text it is in is not used, and the reason is logged; a key of no such start still gives "".
TEST_P(MaxKeyCalls, AReadThatFailsIsNoKeyMissing) {
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIFolder(Folder("KEYS"));
    SubstitutionResult none =
        m_session->SubstituteFunctions(&context, "[#(GetMaxKey KEY10 = QQ 2)]");
    EXPECT_FALSE(none.failed());
    EXPECT_EQ(std::move(none).textOr("(failed)"), "[]");

    Run("DROP TABLE KEYS");
    const size_t before = testsupport::LogMessages(4717).size();
    SubstitutionResult failed =
        m_session->SubstituteFunctions(&context, "[#(GetMaxKey KEY10 = AB)]");
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(std::move(failed).textOr("(failed)"), "(failed)");
    const std::vector<std::string> lines = testsupport::LogMessages(4717);
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("#(GetMaxKey KEY10 = AB) error the highest key cannot be read"),
              std::string::npos)
        << lines.back();
}

} // namespace
