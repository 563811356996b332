#include "database/oracle_connection.h"

#include "exchange/import_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string Text(const CComBSTR& text) {
    return text.ToAnsi();
}

TEST(OracleFragments, RightsConditionsTestTheBitWithMod) {
    COracleConnection entry;
    EXPECT_EQ(Text(entry.GetRightsBitCondition(0)), "(MOD(e.RIGHTS, 2 ) >= 1) ");
    EXPECT_EQ(Text(entry.GetRightsBitCondition(7)), "(MOD(e.RIGHTS, 256 ) >= 128) ");
    EXPECT_EQ(Text(entry.GetRightsBitCondition(30)), "(MOD(e.RIGHTS, -2147483648 ) >= 1073741824) ")
        << "the numbers are printed as signed 32-bit integers";

    CComBSTR text(u"SELECT * FROM RIGHTS e WHERE ");
    CComBSTR& same = entry.GetRightsCondition(text);
    EXPECT_EQ(std::addressof(same), std::addressof(text));
    EXPECT_EQ(Text(text), "SELECT * FROM RIGHTS e WHERE (MOD(e.RIGHTS, 256 ) >= 128) ");
}

TEST(OracleFragments, LikeConditionEscapesQuotesAndUnderscores) {
    COracleConnection entry;
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"a_b's", "LOWER('%a|_b''s') ESCAPE '|'"},
        {"a[1]", "LOWER('%a[1]') ESCAPE '|'"},
        {"50%", "LOWER('%50%') ESCAPE '|'"},
        {"a|b", "LOWER('%a|b') ESCAPE '|'"},
        {"", "LOWER('%') ESCAPE '|'"},
        {"x') OR 1=1 --", "LOWER('%x'') OR 1=1 --') ESCAPE '|'"},
        {"\xC4rger", "LOWER('%\xC4rger') ESCAPE '|'"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        CComBSTR text(std::string_view(c.text));
        CComBSTR& same = entry.GetLikeCondition(text);
        EXPECT_EQ(std::addressof(same), std::addressof(text));
        EXPECT_EQ(Text(text), c.want);
    }
}

TEST(OracleFragments, ConvertLineBreaksBuildsAConcatenation) {
    COracleConnection entry;
    struct Case {
        const char* text;
        const char* want;
        int result;
    };
    const Case kCases[] = {
        {"abcASCIICHAR(10)def", "'abc'||CHR(13)||CHR(10)||'def'", 1},
        {"ASCIICHAR(10)def", "CHR(10)||'def'", 1},
        {"aASCIICHAR(10)ASCIICHAR(10)b", "'a'||CHR(13)||CHR(10)||CHR(10)||'b'", 1},
        {"abcASCIICHAR(10)", "'abc'||CHR(13)||CHR(10)", 1},
        {"abcASCIICHAR(10)ASCIICHAR(10)", "'abc'||CHR(13)||CHR(10)||CHR(13)||CHR(10)", 1},
        {"ASCIICHAR(10)", "CHR(13)||CHR(10)", 1},
        {"no marker ASCIICHAR(1)", "no marker ASCIICHAR(1)", 0},
        {"", "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        CComBSTR text(std::string_view(c.text));
        EXPECT_EQ(entry.ConvertLineBreaks(text), c.result);
        EXPECT_EQ(Text(text), c.want);
    }
}

TEST(OracleFragments, DateLiteralFollowsTheTextsFormat) {
    COracleConnection entry;
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"2008/05/17", "TO_DATE('2008/05/17','YYYY/MM/DD')"},
        {"17.05.2008", "TO_DATE('17.05.2008','DD.MM.YYYY')"},
        {"20080517", "TO_DATE('20080517','YYYYMMDD')"},
        {"2008-05-17", "TO_DATE('2008-05-17','YYYYMMDD')"},
        {"17.5", "TO_DATE('17.5','DD.MM.YYYY')"},
        {"2008", "TO_DATE('2008','YYYYMMDD')"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        CComBSTR date(std::string_view(c.text));
        EXPECT_EQ(entry.GetDateLiteral(date), S_OK);
        EXPECT_EQ(Text(date), c.want);
    }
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
    struct Case {
        int native;
        int code;
    };
    const Case kCases[] = {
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
    int unknown = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(entry.MapNativeError(c.native), c.code);
        if (c.code == -1) {
            ++unknown;
            EXPECT_NE(testsupport::ReadFile("dw_error.err")
                          .find("Unspecified Error; Native-Code=" + std::to_string(c.native)),
                      std::string::npos);
        }
    }
    const std::string log = testsupport::ReadFile("dw_error.err");
    int lines = 0;
    for (size_t at = log.find("(02127)"); at != std::string::npos; at = log.find("(02127)", at + 1))
        ++lines;
    EXPECT_EQ(lines, unknown) << "only unknown numbers are logged";
}

TEST(OracleFragments, ConstantTextsAndSmallBuilders) {
    COracleConnection entry;
    EXPECT_EQ(Text(entry.GetNullFunction()), "NVL(");
    EXPECT_EQ(Text(entry.GetLengthFunction()), "LENGTH(");
    EXPECT_EQ(Text(entry.GetDateCondition(true)), "= TRUNC(SYSDATE,'DD')");
    EXPECT_EQ(Text(entry.GetDateCondition(false)), "= TRUNC(SYSDATE-1,'DD')");
    COracleConnection other;
    EXPECT_EQ(std::addressof(entry.GetNullFunction()), std::addressof(other.GetNullFunction()))
        << "one text per process";

    CComBSTR statement(u"SELECT A FROM T");
    entry.AppendQueryHint(statement);
    EXPECT_EQ(Text(statement), "SELECT A FROM T");

    EXPECT_EQ(entry.GetBitAndExpression("RIGHTS", "4", "= 4"), "bitand(RIGHTS,4) = 4");

    std::string owner = "x";
    entry.GetSchemaOwner(owner);
    EXPECT_EQ(owner, "");
    entry.SetDBUser("APP");
    entry.GetSchemaOwner(owner);
    EXPECT_EQ(owner, "APP");

    CImportCommand command;
    EXPECT_EQ(entry.GetBulkImportScript(command), 0);
    EXPECT_EQ(command.GetScript(), "QELDOracleBulkImport.qyf");
    EXPECT_EQ(command.GetConnectString(), "");
    entry.SetConnectString(CComBSTR(u"Provider=OraOLEDB.Oracle;Data Source=orcl"));
    entry.GetBulkImportScript(command);
    EXPECT_EQ(command.GetConnectString(), "Provider=OraOLEDB.Oracle;Data Source=orcl");
}

TEST(OracleFragments, StatementKeywordsAreTheListedWordsInAnyCase) {
    struct Case {
        const char* word;
        int want;
    };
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
