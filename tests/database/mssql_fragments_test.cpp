#include "database/mssql_connection.h"

#include "exchange/import_command.h"
#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string Text(const CComBSTR& text) {
    return text.ToAnsi();
}

TEST(MSSqlFragments, RightsConditionsTestTheBitByModulo) {
    CMSSqlConnection entry;
    EXPECT_EQ(Text(entry.GetRightsBitCondition(0)), "(CAST(e.RIGHTS AS int) % 2 ) >= 1");
    EXPECT_EQ(Text(entry.GetRightsBitCondition(7)), "(CAST(e.RIGHTS AS int) % 256 ) >= 128");
    EXPECT_EQ(Text(entry.GetRightsBitCondition(30)),
              "(CAST(e.RIGHTS AS int) % -2147483648 ) >= 1073741824")
        << "the numbers are printed as signed 32-bit integers";

    CComBSTR text(u"SELECT * FROM RIGHTS e WHERE ");
    CComBSTR& same = entry.GetRightsCondition(text);
    EXPECT_EQ(std::addressof(same), std::addressof(text));
    EXPECT_EQ(Text(text), "SELECT * FROM RIGHTS e WHERE (CAST(e.RIGHTS AS int) % 256 ) >= 128");
}

TEST(MSSqlFragments, LikeConditionEscapesQuotesAndPatternCharacters) {
    CMSSqlConnection entry;
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"a_b[1]", "LOWER('%a|_b|[1|]') ESCAPE '|'"},
        {"a_b's", "LOWER('%a|_b''s') ESCAPE '|'"},
        {"50%", "LOWER('%50%') ESCAPE '|'"},
        {"a|b", "LOWER('%a|b') ESCAPE '|'"},
        {"", "LOWER('%') ESCAPE '|'"},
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

TEST(MSSqlFragments, ConvertLineBreaksBuildsAStringExpression) {
    CMSSqlConnection entry;
    struct Case {
        const char* text;
        const char* want;
        int result;
    };
    const Case kCases[] = {
        {"abcASCIICHAR(10)def", "'abc'+CHAR(13)+CHAR(10)+'def'", 1},
        {"ASCIICHAR(10)def", "CHAR(10)+'def'", 1},
        {"aASCIICHAR(10)ASCIICHAR(10)b", "'a'+CHAR(13)+CHAR(10)+CHAR(10)+'b'", 1},
        {"abcASCIICHAR(10)", "'abc'+CHAR(13)+CHAR(10)", 1},
        {"abcASCIICHAR(10)ASCIICHAR(10)", "'abc'+CHAR(13)+CHAR(10)+CHAR(13)+CHAR(10)", 1},
        {"ASCIICHAR(10)", "CHAR(13)+CHAR(10)", 1},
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

TEST(MSSqlFragments, ConstantTextsAndSmallBuilders) {
    CMSSqlConnection entry;
    EXPECT_EQ(Text(entry.GetNullFunction()), "ISNULL(");
    EXPECT_EQ(Text(entry.GetLengthFunction()), "LEN(");
    EXPECT_EQ(Text(entry.GetDateCondition(true)),
              "= cast(convert(char(8),getdate(),112)as datetime)");
    EXPECT_EQ(Text(entry.GetDateCondition(false)),
              "= cast(cast(convert(char(8),getdate(),112) as datetime)-'19000102' as datetime)");
    CMSSqlConnection other;
    EXPECT_EQ(std::addressof(entry.GetNullFunction()), std::addressof(other.GetNullFunction()))
        << "one text per process";

    CComBSTR statement(u"SELECT A FROM T");
    entry.AppendQueryHint(statement);
    EXPECT_EQ(Text(statement), "SELECT A FROM T OPTION(FAST 5000)");

    CComBSTR date(u"2008-05-17");
    EXPECT_EQ(entry.GetDateLiteral(date), S_OK);
    EXPECT_EQ(Text(date), "'2008-05-17'");

    EXPECT_EQ(entry.GetBitAndExpression("RIGHTS", "4", "= 4"), "(RIGHTS & 4) = 4");

    CImportCommand command;
    EXPECT_EQ(entry.GetBulkImportScript(command), 0);
    EXPECT_EQ(command.GetScript(), "QELDMsSqlBulkImport.qyf");
    EXPECT_EQ(command.GetConnectString(), "");
    entry.SetConnectString(CComBSTR(u"Provider=SQLOLEDB;Data Source=x"));
    entry.GetBulkImportScript(command);
    EXPECT_EQ(command.GetConnectString(), "Provider=SQLOLEDB;Data Source=x");
}

TEST(MSSqlFragments, Version9OnlyForTheNineServer) {
    CMSSqlConnection entry;
    struct Case {
        const char* version;
        bool nine;
    };
    const Case kCases[] = {{"09.00.1399", true}, {"08.00.2039", false}, {"10.00.1600", false},
                           {"9.00", false},      {"09", false},         {"", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        entry.SetServerVersion(c.version);
        EXPECT_EQ(entry.IsVersion9(), c.nine);
    }
}

} // namespace
