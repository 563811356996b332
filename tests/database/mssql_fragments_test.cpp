/*
 * Compares the SQL fragments an MS SQL entry builds with their exact expected text, without a
 * server. Most tests hand the entry and a table of cases to shared dbtest helpers.
 */
#include "database/mssql_connection.h"

#include "dialect_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dbtest::Text;

TEST(MSSqlFragments, RightsConditionsTestTheBitByModulo) {
    CMSSqlConnection entry;
    // A bit is tested by taking the remainder by twice its value: for 128, 200 % 256 = 200 passes,
    // while 300 % 256 = 44 does not. Twice 1073741824 does not fit an int, so the divisor is
    // -2147483648, which leaves the same remainder.
    dbtest::ExpectRightsConditions(entry, "(CAST(e.RIGHTS AS int) % 2 ) >= 1",
                                   "(CAST(e.RIGHTS AS int) % 256 ) >= 128",
                                   "(CAST(e.RIGHTS AS int) % -2147483648 ) >= 1073741824");
}

TEST(MSSqlFragments, LikeConditionEscapesQuotesAndPatternCharacters) {
    CMSSqlConnection entry;
    // Underscore and square brackets get the escape character and quotes are doubled, but a typed
    // % stays a wildcard. The text is matched at the end of the value, since only a leading % is
    // added.
    const dbtest::TextCase kCases[] = {
        {"a_b[1]", "LOWER('%a|_b|[1|]') ESCAPE '|'"},
        {"a_b's", "LOWER('%a|_b''s') ESCAPE '|'"},
        {"50%", "LOWER('%50%') ESCAPE '|'"},
        {"a|b", "LOWER('%a|b') ESCAPE '|'"},
        {"", "LOWER('%') ESCAPE '|'"},
        {"\xC4rger", "LOWER('%\xC4rger') ESCAPE '|'"},
    };
    dbtest::ExpectLikeConditions(entry, kCases);
}

TEST(MSSqlFragments, ConvertLineBreaksBuildsAStringExpression) {
    CMSSqlConnection entry;
    // A marker right after text, or with no text after it, gives CR and LF; one at the start or
    // after another marker gives only LF when text follows. Without a marker the text stays
    // unquoted and the result is 0.
    const dbtest::LineBreakCase kCases[] = {
        {"abcASCIICHAR(10)def", "'abc'+CHAR(13)+CHAR(10)+'def'", 1},
        {"ASCIICHAR(10)def", "CHAR(10)+'def'", 1},
        {"aASCIICHAR(10)ASCIICHAR(10)b", "'a'+CHAR(13)+CHAR(10)+CHAR(10)+'b'", 1},
        {"abcASCIICHAR(10)", "'abc'+CHAR(13)+CHAR(10)", 1},
        {"abcASCIICHAR(10)ASCIICHAR(10)", "'abc'+CHAR(13)+CHAR(10)+CHAR(13)+CHAR(10)", 1},
        {"ASCIICHAR(10)", "CHAR(13)+CHAR(10)", 1},
        {"no marker ASCIICHAR(1)", "no marker ASCIICHAR(1)", 0},
        {"", "", 0},
    };
    dbtest::ExpectLineBreakConversions(entry, kCases);
}

TEST(MSSqlFragments, ConstantTextsAndSmallBuilders) {
    CMSSqlConnection entry;
    CMSSqlConnection other;
    dbtest::ExpectDialectTexts(
        entry, other,
        {"ISNULL(", "LEN(", "= cast(convert(char(8),getdate(),112)as datetime)",
         "= cast(cast(convert(char(8),getdate(),112) as datetime)-'19000102' as datetime)",
         "SELECT A FROM T OPTION(FAST 5000)", "(RIGHTS & 4) = 4", "QELDMsSqlBulkImport.qyf",
         "Provider=SQLOLEDB;Data Source=x"});

    CComBSTR date(u"2008-05-17");
    EXPECT_EQ(entry.GetDateLiteral(date), S_OK);
    EXPECT_EQ(Text(date), "'2008-05-17'");
}

TEST(MSSqlFragments, Version9OnlyForTheNineServer) {
    CMSSqlConnection entry;
    struct Case {
        const char* version;
        bool nine;
    };
    // The version must start with "09." including the zero; "09" alone is not enough.
    const Case kCases[] = {{"09.00.1399", true}, {"08.00.2039", false}, {"10.00.1600", false},
                           {"9.00", false},      {"09", false},         {"", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        entry.SetServerVersion(c.version);
        EXPECT_EQ(entry.IsVersion9(), c.nine);
    }
}

} // namespace
