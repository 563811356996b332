/*
 * Checks the exact SQL text and codes the Oracle dialect produces, with no database open. The
 * tests work from tables of inputs and wanted results on entries that are constructed but never
 * connected, and hand some of these tables to the shared helpers of dialect_checks.h. The
 * connection tests run several of the same fragments in real queries, so a changed text here may
 * need a change there too.
 */
#include "database/oracle_connection.h"

#include "dialect_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dbtest::Text;

TEST(OracleFragments, RightsConditionsTestTheBitWithMod) {
    COracleConnection entry;
    // A bit is tested by the remainder of twice its value: with 128, 384 MOD 256 is 128 and
    // passes, 127 does not. For 1073741824 the double no longer fits a signed 32-bit number and
    // appears as -2147483648.
    dbtest::ExpectRightsConditions(entry, "(MOD(e.RIGHTS, 2 ) >= 1) ",
                                   "(MOD(e.RIGHTS, 256 ) >= 128) ",
                                   "(MOD(e.RIGHTS, -2147483648 ) >= 1073741824) ");
}

TEST(OracleFragments, LikeConditionEscapesQuotesAndUnderscores) {
    COracleConnection entry;
    // The pattern has a leading wildcard only, so it matches the end of a name. Underscores are
    // escaped and quotes doubled; percent signs pass through as wildcards.
    const dbtest::TextCase kCases[] = {
        {"a_b's", "LOWER('%a|_b''s') ESCAPE '|'"},
        {"a[1]", "LOWER('%a[1]') ESCAPE '|'"},
        {"50%", "LOWER('%50%') ESCAPE '|'"},
        {"a|b", "LOWER('%a|b') ESCAPE '|'"},
        {"", "LOWER('%') ESCAPE '|'"},
        {"x') OR 1=1 --", "LOWER('%x'') OR 1=1 --') ESCAPE '|'"},
        {"\xC4rger", "LOWER('%\xC4rger') ESCAPE '|'"},
    };
    dbtest::ExpectLikeConditions(entry, kCases);
}

TEST(OracleFragments, ConvertLineBreaksBuildsAConcatenation) {
    COracleConnection entry;
    // In these cases a marker gives CR and LF, except one that stands before text without text in
    // front of it, at the start or after another marker: that gives LF alone. Without a marker the
    // text stays unquoted and the result is 0.
    const dbtest::LineBreakCase kCases[] = {
        {"abcASCIICHAR(10)def", "'abc'||CHR(13)||CHR(10)||'def'", 1},
        {"ASCIICHAR(10)def", "CHR(10)||'def'", 1},
        {"aASCIICHAR(10)ASCIICHAR(10)b", "'a'||CHR(13)||CHR(10)||CHR(10)||'b'", 1},
        {"abcASCIICHAR(10)", "'abc'||CHR(13)||CHR(10)", 1},
        {"abcASCIICHAR(10)ASCIICHAR(10)", "'abc'||CHR(13)||CHR(10)||CHR(13)||CHR(10)", 1},
        {"ASCIICHAR(10)", "CHR(13)||CHR(10)", 1},
        {"no marker ASCIICHAR(1)", "no marker ASCIICHAR(1)", 0},
        {"", "", 0},
    };
    dbtest::ExpectLineBreakConversions(entry, kCases);
}

TEST(OracleFragments, DateLiteralFollowsTheTextsFormat) {
    COracleConnection entry;
    // A slash or a dot selects its format and any other text gets YYYYMMDD, dashes included. The
    // date itself is not checked, so "17.5" and "2008" pass.
    const dbtest::TextCase kCases[] = {
        {"2008/05/17", "TO_DATE('2008/05/17','YYYY/MM/DD')"},
        {"17.05.2008", "TO_DATE('17.05.2008','DD.MM.YYYY')"},
        {"20080517", "TO_DATE('20080517','YYYYMMDD')"},
        {"2008-05-17", "TO_DATE('2008-05-17','YYYYMMDD')"},
        {"17.5", "TO_DATE('17.5','DD.MM.YYYY')"},
        {"2008", "TO_DATE('2008','YYYYMMDD')"},
    };
    for (const dbtest::TextCase& c : kCases) {
        SCOPED_TRACE(c.text);
        CComBSTR date(std::string_view(c.text));
        EXPECT_EQ(entry.GetDateLiteral(date), S_OK);
        EXPECT_EQ(Text(date), c.want);
    }
    // Three characters or fewer raise E_INVALIDARG as an exception, not as a return value, and the
    // text stays as it was.
    for (const char* tooShort : {"175", ""}) {
        SCOPED_TRACE(tooShort);
        CComBSTR date(std::string_view{tooShort});
        try {
            entry.GetDateLiteral(date);
            ADD_FAILURE() << "accepted";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_INVALIDARG);
        }
        EXPECT_EQ(Text(date), tooShort);
    }
}

TEST(OracleFragments, MapNativeErrorKnowsOraclesNumbers) {
    COracleConnection entry;
    // The ranges are tested at their edges: 50101 to 50110 share 701, while 50200 to 50208 count
    // up from 800 to 808. Their neighbours 50111, 50119 and 50209 give -1, as does 2627, SQL
    // Server's number for a duplicate key.
    const dbtest::NativeErrorCase kCases[] = {
        {0, 0},
        {1, 103},
        {1400, 100},
        {1438, 107},
        {2291, 102},
        {2292, 102},
        {3605, 106},
        {50001, 300},
        {50002, 301},
        {50003, 302},
        {50100, 700},
        {50101, 701},
        {50110, 701},
        {50120, 702},
        {50200, 800},
        {50204, 804},
        {50208, 808},
        {50111, -1},
        {50119, -1},
        {50209, -1},
        {2627, -1},
        {-1, -1},
        {static_cast<int>(0x8000C352), -1},
    };
    dbtest::ExpectNativeErrorMapping(entry, kCases);
}

TEST(OracleFragments, ConstantTextsAndSmallBuilders) {
    COracleConnection entry;
    COracleConnection other;
    dbtest::ExpectDialectTexts(entry, other,
                               {"NVL(", "LENGTH(", "= TRUNC(SYSDATE,'DD')",
                                "= TRUNC(SYSDATE-1,'DD')", "SELECT A FROM T",
                                "bitand(RIGHTS,4) = 4", "QELDOracleBulkImport.qyf",
                                "Provider=OraOLEDB.Oracle;Data Source=orcl"});

    std::string owner = "x";
    entry.GetSchemaOwner(owner);
    // The preset "x" must be replaced even when no user is set.
    EXPECT_EQ(owner, "");
    entry.SetDBUser("APP");
    entry.GetSchemaOwner(owner);
    EXPECT_EQ(owner, "APP");
}

TEST(OracleFragments, StatementKeywordsAreTheListedWordsInAnyCase) {
    struct Case {
        const char* word;
        int want;
    };
    // Only whole words count, so SELECTX gives 0, as do MERGE, WITH and the block keywords.
    const Case kCases[] = {
        {"SELECT", 1},  {"select", 1},    {"Call", 1}, {"TRUNCATE", 1}, {"disassociate", 1},
        {"EXPLAIN", 1}, {"MERGE", 0},     {"WITH", 0}, {"BEGIN", 0},    {"DECLARE", 0},
        {"COMMIT", 0},  {"LOG_EVENT", 0}, {"", 0},     {"SELECTX", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(COracleConnection::IsStatementKeyword(c.word), c.want);
    }
}

} // namespace
