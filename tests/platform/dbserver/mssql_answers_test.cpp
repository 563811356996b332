// Transact-SQL run against the personality: each translated construct with the answer that
// MS SQL Server gives.
#include "platform/dbserver/server_datetime.h"
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using namespace servertest;

class MSSqlAnswersTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
    }

    std::unique_ptr<ServerConnection> m_connection;
};

TEST_F(MSSqlAnswersTest, ExpressionsGiveTheServersAnswers) {
    struct Case {
        const char* statement;
        const char* answer;
    };
    const Case kCases[] = {
        // String concatenation, never a number.
        {"SELECT 'abc'+CHAR(13)+CHAR(10)+'def'", "abc\r\ndef"},
        {"SELECT 'Preis: ' + CHAR(128) + N' netto'", "Preis: € netto"},
        {"SELECT 'a' + CHAR(300)", "(null)"},
        {"SELECT '1' + 1", "2"},
        {"SELECT 1 + 2 * 3", "7"},
        {"SELECT 2 | 1 + 1", "4"}, // (2 | 1) + 1: one level, left to right
        {"SELECT CASE WHEN (6 & 4) = 4 THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN CAST('130' AS int) % 256 >= 128 THEN 1 ELSE 0 END", "1"},
        {"SELECT N'Grüße'", "Grüße"},
        // NULL, lengths and case.
        {"SELECT ISNULL(NULL, 'x')", "x"},
        {"SELECT ISNULL('y', 'x')", "y"},
        {"SELECT LEN('abc  ')", "3"},
        {"SELECT LEN('  ü ')", "3"},
        {"SELECT LEN('')", "0"},
        {"SELECT LEN(NULL)", "(null)"},
        {"SELECT UPPER('straße äöü àþ šœžÿ')", "STRAßE ÄÖÜ ÀÞ ŠŒŽŸ"},
        {"SELECT LOWER('ÄÖÜ ÀÞ ŠŒŽŸ ABC')", "äöü àþ šœžÿ abc"},
        {"SELECT UPPER('µ×÷ Ω')", "µ×÷ Ω"},
        // Dates: the server's datetime texts, conversions, differences and day arithmetic.
        {"SELECT cast('20240517' as datetime)", "2024-05-17 00:00:00"},
        {"SELECT cast('2024-05-17T08:09:10.5' as datetime)", "2024-05-17 08:09:10.500"},
        {"SELECT convert(char(8), cast('2024-05-17 13:45:10' as datetime), 112)", "20240517"},
        {"SELECT convert(varchar(10), cast('2024-05-07' as datetime), 104)", "07.05.2024"},
        {"SELECT convert(varchar(30), cast('2024-05-07 09:05' as datetime), 0)",
         "May  7 2024  9:05AM"},
        {"SELECT convert(varchar, cast('2024-05-07 21:05:01.25' as datetime), 121)",
         "2024-05-07 21:05:01.250"},
        {"SELECT convert(datetime, '17.05.2024', 104)", "2024-05-17 00:00:00"},
        {"SELECT convert(smalldatetime, '2024-05-17 10:20:31')", "2024-05-17 10:21:00"},
        {"SELECT convert(char(5), 'abc') + '|'", "abc  |"},
        {"SELECT convert(varchar(2), 'abc')", "ab"},
        {"SELECT convert(int, ' 42 ')", "42"},
        {"SELECT cast(cast('20240301' as datetime)-'19000102' as datetime)", "2024-02-29 00:00:00"},
        {"SELECT cast('2024-05-17 12:00' as datetime) + 1.5", "2024-05-19 00:00:00"},
        {"SELECT cast(0 as datetime)", "1900-01-01 00:00:00"},
        {"SELECT cast('' as datetime)", "1900-01-01 00:00:00"},
        {"SELECT DATEDIFF(mi, '2024-05-17 10:00:59', '2024-05-17 10:31:00')", "31"},
        {"SELECT DATEDIFF(minute, '2024-05-17 10:31:00', '2024-05-17 10:00:59')", "-31"},
        {"SELECT DATEDIFF(dd, '2024-12-31 23:59', '2025-01-01 00:01')", "1"},
        {"SELECT DATEDIFF(yy, '2024-12-31', '2025-01-01')", "1"},
        {"SELECT DATEDIFF(month, '2024-01-31', '2024-03-01')", "2"},
        {"SELECT DATEDIFF(wk, '2024-05-18', '2024-05-19')", "1"}, // Saturday to Sunday
        {"SELECT DATEDIFF(ss, '2024-05-17 10:00:00.999', '2024-05-17 10:00:01')", "1"},
        // A text converted to a shorter one is cut; an int too long for it shows as "*".
        {"SELECT CAST('abcdef' AS varchar(3))", "abc"},
        {"SELECT CAST('abcdef' AS char(2)) + '|'", "ab|"},
        {"SELECT CONVERT(varchar(3), 12345)", "*"},
        {"SELECT CONVERT(varchar(5), 12345)", "12345"},
        {"SELECT CAST(123.5 AS varchar(5))", "123.5"},
        // Hints the server takes and SQLite needs not.
        {"SELECT 1 OPTION(FAST 5000)", "1"},
        {"select count(*) from master.dbo.sysprocesses where spid = @@SPID", "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
    }
}

TEST_F(MSSqlAnswersTest, FailuresCarryTheServersNumbers) {
    Run(*m_connection, "CREATE TABLE T (A int, B varchar(10))");
    struct Case {
        const char* statement;
        int native;
        ErrorKind kind;
    };
    const Case kCases[] = {
        {"SELECT 'a' + 1", 245, ErrorKind::Conversion},
        {"SELECT 'a' - 'b'", 8117, ErrorKind::Conversion},
        {"SELECT cast('no date' as datetime)", 241, ErrorKind::Conversion},
        {"SELECT cast('2024-02-30' as datetime)", 242, ErrorKind::Conversion},
        {"SELECT cast('2024-05-17 25:00' as datetime)", 242, ErrorKind::Conversion},
        {"SELECT convert(datetime, '31.02.2024', 104)", 242, ErrorKind::Conversion},
        {"SELECT DATEDIFF(xx, '2024-01-01', '2024-01-02')", 155, ErrorKind::Syntax},
        {"SELECT convert(foo, 1)", 243, ErrorKind::Syntax},
        {"SELECT convert(varchar, cast('2024-01-01' as datetime), 999)", 281, ErrorKind::Syntax},
        {"SELECT convert(int, '1x')", 245, ErrorKind::Conversion},
        // A decimal too long for the text it is converted to is never cut.
        {"SELECT CONVERT(varchar(10), 99990000004)", 8115, ErrorKind::Overflow},
        {"SELECT CONVERT(nvarchar(10), 99990000004)", 8115, ErrorKind::Overflow},
        {"SELECT CONVERT(char(5), 99990000004)", 8115, ErrorKind::Overflow},
        {"SELECT CAST(123.456 AS varchar(3))", 8115, ErrorKind::Overflow},
        {"SELECT 9223372036854775807 + A FROM (SELECT 1 AS A)", 8115, ErrorKind::Overflow},
        {"INSERT INTO T (A, B) VALUES (1)", 109, ErrorKind::Syntax},
        {"INSERT INTO T (A) VALUES (1, 'x')", 110, ErrorKind::Syntax},
        {"SELECT 6 ^ 1.5", 402, ErrorKind::Conversion},
        {"SELECT DATEPART(fortnight, GETDATE())", 155, ErrorKind::Syntax},
        {"SELECT NOSUCH(1)", 195, ErrorKind::Syntax},
        {"SELECT 1 WHERE 'a' LIKE 'a' ESCAPE 'ab'", 506, ErrorKind::Syntax},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const ServerError error = FailureOf([&] { Run(*m_connection, c.statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(error.kind(), c.kind);
    }
}

TEST_F(MSSqlAnswersTest, ColumnsOfUnknownTypeAddAndJoinAsTheirValuesDemand) {
    Run(*m_connection, "CREATE TABLE V (N int, R float, S varchar(20), D datetime); "
                       "INSERT INTO V VALUES (41, 0.5, 'Text', '2024-05-17 10:00:00')");
    struct Case {
        const char* statement;
        const char* answer;
    };
    const Case kCases[] = {
        {"SELECT N + 1 FROM V", "42"},
        {"SELECT N - R FROM V", "40.5"},
        {"SELECT S + '!' FROM V", "Text!"},
        {"SELECT '>' + S + '<' FROM V", ">Text<"},
        {"SELECT ISNULL(S, '') + CHAR(13) FROM V", "Text\r"},
        {"SELECT D + 1 FROM V", "2024-05-18 10:00:00"},
        {"SELECT D - 0.5 FROM V", "2024-05-16 22:00:00"},
        {"SELECT DATEDIFF(hh, D, cast('2024-05-18' as datetime)) FROM V", "14"},
        {"SELECT N + NULL FROM V", "(null)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
    }
}

// Character columns compare as under the server's default collation: code page 1252 letters
// without case, trailing blanks ignored; LIKE with its sets, also through LOWER with the escape
// character "|" as the dialect writes it.
TEST_F(MSSqlAnswersTest, CharacterColumnsCompareWithoutCaseAndTrailingBlanks) {
    Run(*m_connection, "CREATE TABLE P (NAME varchar(40) NOT NULL PRIMARY KEY, N int); "
                       "INSERT INTO P VALUES ('Müller', 1); INSERT INTO P VALUES ('b_x[1]', 2); "
                       "INSERT INTO P VALUES ('Šárka', 3); INSERT INTO P VALUES ('bax1', 4)");
    EXPECT_EQ(
        FailureOf([&] { Run(*m_connection, "INSERT INTO P VALUES ('MÜLLER  ', 5)"); }).native(),
        2627);
    struct Case {
        const char* where;
        const char* keys;
    };
    const Case kCases[] = {
        {"NAME = 'müller'", "1"},
        {"NAME = 'MÜLLER  '", "1"},
        {"NAME = 'ŠÁRKA'", "3"},
        {"NAME = 'Muller'", ""},
        {"LOWER(NAME) LIKE LOWER('%ÜLL%') ESCAPE '|'", "1"},
        {"LOWER(NAME) LIKE LOWER('%|_X|[1|]') ESCAPE '|'", "2"},
        {"LOWER(NAME) LIKE LOWER('%_x%') ESCAPE '|'", "2,4"},
        {"UPPER(NAME) = UPPER('šárka')", "3"},
        {"NAME LIKE 'mü%'", "1"},
        {"NAME LIKE 'šÁ%'", "3"},
        {"NAME LIKE '[ab]_x%'", "2,4"},
        {"NAME LIKE 'b[_]x%'", "2"},
        {"NAME LIKE '[^b]%'", "1,3"},
        {"NAME LIKE '[a-c]%1'", "4"},
        {"NAME LIKE '%|[1|]' ESCAPE '|'", "2"},
        {"NAME NOT LIKE '%l%'", "2,3,4"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(
            Joined(*m_connection, std::string("SELECT N FROM P WHERE ") + c.where + " ORDER BY N"),
            c.keys);
    }
    EXPECT_EQ(Joined(*m_connection, "SELECT NAME FROM P ORDER BY NAME", "/"),
              "b_x[1]/bax1/Müller/Šárka");
    // Expressions sort and group as the column does.
    Run(*m_connection, "INSERT INTO P VALUES ('Baz', 6)");
    EXPECT_EQ(Joined(*m_connection, "SELECT N FROM P ORDER BY ISNULL(NAME, '') DESC, N"),
              "3,1,6,4,2");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM (SELECT 1 FROM (SELECT 'a' AS X UNION "
                                    "ALL SELECT 'A ') GROUP BY X + '')"),
              "1");
}

// Texts compare as under the server's default collation wherever they meet, and LIKE leaves
// the trailing blanks of the text unmatched while those of the pattern count.
TEST_F(MSSqlAnswersTest, TextComparisonsFollowTheDefaultCollation) {
    Run(*m_connection, "CREATE TABLE C (NAME varchar(20), PADDED char(8)); "
                       "INSERT INTO C VALUES ('Zeta ', 'ab'); "
                       "INSERT INTO VTL_USER (QELKEY, USERID) VALUES (1, 'Müller')");
    struct Case {
        const char* condition;
        bool holds;
    };
    const Case kCases[] = {
        {"'abc ' LIKE 'abc'", true},
        {"'abc   ' LIKE 'ab_'", true},
        {"'abc ' LIKE 'abc '", true},
        {"'abc' LIKE 'abc '", false},
        {"'abc ' LIKE '%c'", true},
        {"'a bc ' LIKE 'a%c'", true},
        {"' ' LIKE ''", true},
        {"'abcd ' LIKE 'abc'", false},
        {"(SELECT NAME FROM C) LIKE 'zeta'", true},
        {"(SELECT PADDED FROM C) LIKE '%B'", true},
        // Every comparison of texts: without case, trailing blanks ignored.
        {"'abc' = 'abc '", true},
        {"'ABC' = 'abc'", true},
        {"'abc' < 'ABD'", true},
        {"'abc' <> 'ABC  '", false},
        {"'abc' != 'abd'", true},
        {"N'Grüße' = 'GRÜSSE'", false},
        {"'Ärger' >= 'ärger '", true},
        {"UPPER('müller ') = 'MÜLLER'", true},
        // Longer texts, whose equal beginnings are passed over a word at a time.
        {"'configuration_value' = 'configuration_valuE  '", true},
        {"'configuration_value' < 'CONFIGURATION_VALUF'", true},
        {"'abcdefghijklmnop' > 'abcdefghijklmno'", true},
        {"'abcdefgh_Ärger_xyz' = 'abcdefgh_ärger_XYZ'", true},
        {"'abcdefgh_Ärger_xyz' = 'abcdefgh_Ärgern_xy'", false},
        {"UPPER('abcdefgh_Ärger_xyz') = 'ABCDEFGH_ÄRGER_XYZ'", true},
        {"(SELECT ISNULL(NAME, '') FROM C) = 'ZETA'", true},
        {"(SELECT NAME FROM C) = 'ZETA'", true},
        {"'x' + 'Y' = 'XY'", true},
        {"'b' IN ('A', 'B ')", true},
        {"'b' NOT IN ('A', 'B ')", false},
        {"'b' BETWEEN 'A' AND 'C'", true},
        {"'abc' + ' ' NOT BETWEEN 'ABC' AND 'ABC'", false},
        {"CASE WHEN 'a' = 'A' THEN 'y' END = 'Y'", true},
        {"1 = 1.0", true},
        {"LEN('ab ') = 2", true},
        // The login's lookup of a user id typed with a trailing blank.
        {"EXISTS (SELECT 1 FROM VTL_USER WHERE UPPER(USERID) = UPPER('müller '))", true},
        {"EXISTS (SELECT 1 FROM VTL_USER WHERE UPPER(USERID) = UPPER(' müller'))", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(Single(*m_connection,
                         std::string("SELECT CASE WHEN ") + c.condition + " THEN 1 ELSE 0 END"),
                  c.holds ? "1" : "0");
    }
}

TEST_F(MSSqlAnswersTest, DistinctUnionMinAndMaxTellTextExpressionsApartByTheDefaultCollation) {
    Run(*m_connection, "CREATE TABLE D (ID int, V varchar(10)); INSERT INTO D VALUES (1, 'a'); "
                       "INSERT INTO D VALUES (2, 'B'); INSERT INTO D VALUES (3, 'C'); "
                       "INSERT INTO D VALUES (4, 'A ')");
    struct Case {
        const char* query;
        const char* answer;
    };
    const Case kCases[] = {
        {"SELECT count(*) FROM (SELECT DISTINCT V + '' AS X FROM D) AS Q", "3"},
        {"SELECT count(*) FROM (SELECT DISTINCT TOP 10 UPPER(V) AS X FROM D) AS Q", "3"},
        {"SELECT count(*) FROM (SELECT LOWER(V) AS X FROM D UNION SELECT 'b') AS Q", "3"},
        {"SELECT count(*) FROM (SELECT 'c' AS X UNION ALL SELECT 'C' UNION SELECT V + '' "
         "FROM D) AS Q",
         "3"},
        {"SELECT MIN(V + '') FROM D WHERE ID < 4", "a"},
        {"SELECT MAX(LTRIM(V)) FROM D", "C"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Single(*m_connection, c.query), c.answer);
    }
}

// A value that its column cannot hold is refused and nothing of the statement is written: a text
// longer than the column with 8152, a number beyond the precision of NUMERIC/DECIMAL with 8115.
TEST_F(MSSqlAnswersTest, ValuesThatDoNotFitAreRefused) {
    Run(*m_connection,
        "CREATE TABLE F (ID int PRIMARY KEY, S varchar(5), C char(2), N nvarchar(3), "
        "ONE char, M text, D decimal(5,2), K numeric(18,5), I numeric(3), "
        "PLAIN decimal); INSERT INTO F (ID) VALUES (1)");
    struct Case {
        std::string assignment;
        int native; // 0: written
    };
    const Case kCases[] = {
        {"S = 'abcde'", 0},
        {"S = 'abcdef'", 8152},
        {"S = 'äöüßé'", 0}, // characters, not bytes
        {"S = 'abcde '", 8152},
        {"C = 'abc'", 8152},
        {"N = 'xyz'", 0},
        {"N = 'wxyz'", 8152},
        {"ONE = 'x'", 0},
        {"ONE = 'xy'", 8152},
        {"M = '" + std::string(9000, 'm') + "'", 0},
        {"D = 999.99", 0},
        {"D = -999.994", 0},
        {"D = 999.995", 8115}, // rounds to 1000.00
        {"D = 1000", 8115},
        {"D = '12.5'", 0},
        {"K = 9999999999999.5", 0},
        {"K = -9999999999999", 0},
        {"K = 10000000000000", 8115},
        {"I = 999", 0},
        {"I = 1000", 8115},
        {"PLAIN = 999999999999999999", 0},
        {"PLAIN = 1e18", 8115},
        {"S = NULL, D = NULL", 0},
        {"S = 'ok', D = 12345", 8115},
    };
    for (const Case& c : kCases) {
        const std::string statement = std::string("UPDATE F SET ") + c.assignment + " WHERE ID = 1";
        SCOPED_TRACE(statement.substr(0, 80));
        Run(*m_connection, "UPDATE F SET S = 'old' WHERE ID = 1");
        if (c.native == 0) {
            EXPECT_NO_THROW(Run(*m_connection, statement));
            continue;
        }
        const ServerError error = FailureOf([&] { Run(*m_connection, statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(error.kind(), ErrorKind::Overflow);
        EXPECT_EQ(Single(*m_connection, "SELECT S FROM F"), "old");
    }
    EXPECT_EQ(FailureOf([&] {
                  Run(*m_connection, "INSERT INTO F (ID, S) VALUES (2, 'toolong')");
              }).native(),
              8152);
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM F"), "1");
    // The shared tables of the set-up refuse the same way.
    const Case kShared[] = {
        {"INSERT INTO DML_LOG (BASETABLE) VALUES ('" + std::string(129, 't') + "')", 8152},
        {"INSERT INTO QELKEY (QELKEY) VALUES (10000000000000)", 8115},
    };
    for (const Case& c : kShared) {
        SCOPED_TRACE(c.assignment.substr(0, 60));
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, c.assignment); }).native(), c.native);
    }
}

// A datetime column refuses a text that is no time (241) or one out of its range (242) whatever
// wrote it: an expression of UPDATE or INSERT ... SELECT as a literal; nothing is changed.
TEST_F(MSSqlAnswersTest, DatetimeColumnsRefuseTextsThatAreNoTimeFromExpressions) {
    Run(*m_connection, "CREATE TABLE DTS (ID int, DT datetime, V varchar(20))");
    Run(*m_connection, "INSERT INTO DTS VALUES (1, '2024-01-01', 'hello'); "
                       "INSERT INTO DTS VALUES (2, '2024-01-02', '1700-01-01'); "
                       "INSERT INTO DTS VALUES (3, NULL, '2023-03-15')");
    struct Case {
        const char* statement;
        int native;
    };
    const Case kCases[] = {
        {"UPDATE DTS SET DT = V", 241},
        {"UPDATE DTS SET DT = V WHERE ID = 2", 242},
        {"UPDATE DTS SET DT = V + 'x' WHERE ID = 3", 241},
        {"INSERT INTO DTS (ID, DT) SELECT 9, V FROM DTS WHERE ID = 1", 241},
        {"INSERT INTO DTS (ID, DT) SELECT 9, V FROM DTS WHERE ID = 2", 242},
        {"INSERT INTO DTS (ID, DT) VALUES (9, 'hello')", 241},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const ServerError error = FailureOf([&] { Run(*m_connection, c.statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM DTS WHERE ID < 4 AND "
                                        "(DT IS NULL OR DT < '2025-01-01')"),
                  "3");
    }
    Run(*m_connection, "UPDATE DTS SET DT = V WHERE ID = 3");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM DTS WHERE DT IS NOT NULL"), "3");
}

// A datetime or smalldatetime column keeps what the server's conversion to its type gives,
// whatever wrote it (VALUES, UPDATE's SET, INSERT ... SELECT): a number counts days from
// 1900-01-01, a time is rounded to the type's steps (1/300 second, the minute), and a value
// beyond the type's range is refused (242 for a text, 8115 for a number) with nothing changed.
TEST_F(MSSqlAnswersTest, TimeColumnsKeepWhatTheServersConversionGives) {
    Run(*m_connection, "CREATE TABLE TT (ID int, DT datetime, SD smalldatetime, N float); "
                       "INSERT INTO TT (ID, N) VALUES (1, 45000)");
    struct Case {
        const char* statement;
        const char* kept; // DT, or SD where the statement writes SD; nullptr: refused
        int native;
    };
    const Case kCases[] = {
        {"INSERT INTO TT (ID, DT) VALUES (2, 45000)", "2023-03-17 00:00:00", 0},
        {"UPDATE TT SET DT = N WHERE ID = 2", "2023-03-17 00:00:00", 0},
        {"UPDATE TT SET DT = N + 0.75 WHERE ID = 2", "2023-03-17 18:00:00", 0},
        {"INSERT INTO TT (ID, DT) SELECT 2, N FROM TT WHERE ID = 1", "2023-03-17 00:00:00", 0},
        {"INSERT INTO TT (ID, DT) VALUES (2, '2020-01-01 12:00:00.999')", "2020-01-01 12:00:01", 0},
        {"INSERT INTO TT (ID, DT) VALUES (2, '2020-01-01 12:00:00.002')", "2020-01-01 12:00:00.003",
         0},
        {"INSERT INTO TT (ID, DT) SELECT 2, '2020-01-01 12:00:00.005'", "2020-01-01 12:00:00.007",
         0},
        {"UPDATE TT SET DT = '2020-01-01 23:59:59.994' WHERE ID = 2", "2020-01-01 23:59:59.993", 0},
        {"INSERT INTO TT (ID, DT) VALUES (2, '9999-12-31 23:59:59.997')", "9999-12-31 23:59:59.997",
         0},
        {"INSERT INTO TT (ID, DT) VALUES (2, '9999-12-31 23:59:59.999')", nullptr, 242},
        {"INSERT INTO TT (ID, DT) SELECT 2, '9999-12-31 23:59:59.999'", nullptr, 242},
        {"INSERT INTO TT (ID, DT) VALUES (2, 3000000)", nullptr, 8115},
        {"INSERT INTO TT (ID, SD) VALUES (2, '2020-01-01 10:20:31')", "2020-01-01 10:21:00", 0},
        {"INSERT INTO TT (ID, SD) SELECT 2, '2020-01-01 10:20:29.998'", "2020-01-01 10:20:00", 0},
        {"INSERT INTO TT (ID, SD) VALUES (2, '2079-06-06 23:59')", "2079-06-06 23:59:00", 0},
        {"INSERT INTO TT (ID, SD) VALUES (2, '1900-01-01')", "1900-01-01 00:00:00", 0},
        {"INSERT INTO TT (ID, SD) VALUES (2, '1899-12-31')", nullptr, 242},
        {"INSERT INTO TT (ID, SD) VALUES (2, '2079-06-07')", nullptr, 242},
        {"INSERT INTO TT (ID, SD) VALUES (2, '2079-06-06 23:59:30')", nullptr, 242},
        {"INSERT INTO TT (ID, SD) SELECT 2, N + 0.5 FROM TT WHERE ID = 1", "2023-03-17 12:00:00",
         0},
        {"INSERT INTO TT (ID, SD) VALUES (2, -1)", nullptr, 8115},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        Run(*m_connection, "DELETE FROM TT WHERE ID = 2; INSERT INTO TT (ID, N) VALUES (2, 45000)");
        const bool small = std::string(c.statement).find("SD") != std::string::npos;
        if (c.kept) {
            Run(*m_connection, c.statement);
            Run(*m_connection, "DELETE FROM TT WHERE ID = 2 AND DT IS NULL AND SD IS NULL");
            EXPECT_EQ(Single(*m_connection, small ? "SELECT SD FROM TT WHERE ID = 2"
                                                  : "SELECT DT FROM TT WHERE ID = 2"),
                      c.kept);
            continue;
        }
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, c.statement); }).native(), c.native);
        EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM TT"), "2");
    }
    // A conversion and a comparison round as the column does.
    EXPECT_EQ(Single(*m_connection, "SELECT CAST('2020-01-01 12:00:00.999' AS datetime)"),
              "2020-01-01 12:00:01");
    EXPECT_EQ(FailureOf([&] {
                  Single(*m_connection, "SELECT CONVERT(datetime, '9999-12-31 23:59:59.999')");
              }).native(),
              242);
    Run(*m_connection, "UPDATE TT SET DT = '2020-01-01 12:00:01' WHERE ID = 2");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM TT WHERE DT = '2020-01-01 12:00:00.999'"),
              "1");
}

// The datetime columns of the shared tables keep a time as those of a created table do: a text
// that is no time is refused (241) and changes nothing, a number is its day.
TEST_F(MSSqlAnswersTest, TimeColumnsOfTheSharedTablesKeepTheServersRule) {
    Run(*m_connection, "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (1, 'D.DOC', "
                       "'Delete demo')");
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "UPDATE ELEMENT SET FILE_UTC = NAME"); }).native(),
              241);
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM ELEMENT WHERE FILE_UTC IS NOT NULL"),
              "0");
    EXPECT_EQ(FailureOf([&] {
                  Run(*m_connection, "UPDATE ELEMENT SET STATUS_CHG_DATE = NAME + 'x'");
              }).native(),
              241);
    Run(*m_connection, "UPDATE ELEMENT SET FILE_UTC = 45000, CREATE_DATE = QELKEY");
    EXPECT_EQ(Single(*m_connection, "SELECT FILE_UTC FROM ELEMENT"), "2023-03-17 00:00:00");
    EXPECT_EQ(Single(*m_connection, "SELECT CREATE_DATE FROM ELEMENT"), "1900-01-02 00:00:00");
}

// Columns of bit, money, smallmoney, real and char keep what the server stores of a value, and
// int arithmetic (sums and products of int columns, SUM and AVG of one) is the server's int
// arithmetic, which fails beyond the int range (8115) wherever its result goes.
TEST_F(MSSqlAnswersTest, TypesKeepTheServersValues) {
    Run(*m_connection, "CREATE TABLE TV (ID int, B bit, M money, SM smallmoney, R real, "
                       "C char(5), I int, S smallint, F float); INSERT INTO TV (ID) VALUES (1)");
    struct Case {
        const char* assignment;
        const char* query;  // of the row with ID 1
        const char* answer; // nullptr: refused
        int native;
    };
    const Case kCases[] = {
        {"B = 2", "B", "1", 0},
        {"B = -1", "B", "1", 0},
        {"B = 0.5", "B", "1", 0},
        {"B = 0", "B", "0", 0},
        {"B = '1'", "B", "1", 0},
        {"B = 'abc'", nullptr, nullptr, 245},
        {"M = 1.23456", "M", "1.2346", 0},
        {"M = -922337203685477", "M", "-922337203685477", 0},
        {"M = 1e15", nullptr, nullptr, 8115},
        {"M = -922337203685478", nullptr, nullptr, 8115},
        {"SM = 214748.3647", "SM", "214748.3647", 0},
        {"SM = 214749", nullptr, nullptr, 8115},
        {"R = 3.4e38", "CASE WHEN R > 3e38 THEN 1 ELSE 0 END", "1", 0},
        {"R = 1e39", nullptr, nullptr, 8115},
        {"R = -1e39", nullptr, nullptr, 8115},
        {"C = 'ab'", "C + '|'", "ab   |", 0},
        {"C = 'ab'", "DATALENGTH(C)", "5", 0},
        {"C = 'ab'", "LEN(C)", "2", 0},
        {"C = 'ab'", "CASE WHEN C = 'AB' AND C LIKE 'ab%' THEN 1 ELSE 0 END", "1", 0},
        {"I = 2000000000", nullptr, nullptr, 0},
        {"F = I * 2", nullptr, nullptr, 8115},
        {"F = I + I", nullptr, nullptr, 8115},
        {"F = 2 * (I + 147483647)", nullptr, nullptr, 8115},
        {"F = I * 1.0 * 2", "F", "4000000000.0", 0},
        {"F = CAST(I AS bigint) * 2", "F", "4000000000.0", 0},
        {"S = 32767", nullptr, nullptr, 0},
        {"F = S * S", "F", "1073676289.0", 0},
        {"F = S * S * 4", nullptr, nullptr, 8115},
    };
    for (const Case& c : kCases) {
        const std::string statement =
            std::string("UPDATE TV SET ") + c.assignment + " WHERE ID = 1";
        SCOPED_TRACE(statement);
        if (c.native == 0) {
            Run(*m_connection, statement);
            if (c.query) {
                EXPECT_EQ(Single(*m_connection,
                                 std::string("SELECT ") + c.query + " FROM TV WHERE ID = 1"),
                          c.answer);
            }
            continue;
        }
        Run(*m_connection, "UPDATE TV SET F = -1 WHERE ID = 1");
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, statement); }).native(), c.native);
        EXPECT_EQ(Single(*m_connection, "SELECT F FROM TV WHERE ID = 1"), "-1.0");
    }
    // The aggregates of an int column are ints: the average of 1 and 2 is 1, a sum beyond the
    // int range fails, into a float column too.
    for (const char* row : {"2, 1", "3, 2", "4, -1", "5, -2"})
        Run(*m_connection, std::string("INSERT INTO TV (ID, I) VALUES (") + row + ")");
    EXPECT_EQ(Single(*m_connection, "SELECT AVG(I) FROM TV WHERE ID IN (2, 3)"), "1");
    EXPECT_EQ(Single(*m_connection, "SELECT AVG(TV.I) FROM TV WHERE ID IN (4, 5)"), "-1");
    EXPECT_EQ(Single(*m_connection, "SELECT AVG(I) FROM TV WHERE ID > 100"), "(null)");
    EXPECT_EQ(Single(*m_connection, "SELECT SUM(I) FROM TV WHERE ID > 1"), "0");
    Run(*m_connection, "INSERT INTO TV (ID, I) VALUES (6, 2000000000); "
                       "INSERT INTO TV (ID, I) VALUES (7, 2000000000)");
    EXPECT_EQ(FailureOf([&] {
                  Single(*m_connection, "SELECT SUM(I) FROM TV WHERE ID IN (6, 7)");
              }).native(),
              8115);
    EXPECT_EQ(FailureOf([&] {
                  Run(*m_connection,
                      "INSERT INTO TV (ID, F) SELECT 8, SUM(I) FROM TV WHERE ID IN (6, 7)");
              }).native(),
              8115);
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM TV WHERE ID = 8"), "0");
}

// A column added with a DEFAULT too long for it is taken; the server refuses only an insert that
// uses the default (8152), and the rows the table had hold NULL in it.
TEST_F(MSSqlAnswersTest, AnAddedDefaultIsCheckedWhereItIsUsed) {
    Run(*m_connection, "CREATE TABLE AD (ID int); INSERT INTO AD VALUES (1)");
    Run(*m_connection, "ALTER TABLE AD ADD C varchar(5) DEFAULT 'abcdefghij'");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM AD WHERE C IS NULL"), "1");
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "INSERT INTO AD (ID) VALUES (2)"); }).native(),
              8152);
    Run(*m_connection, "INSERT INTO AD (ID, C) VALUES (3, 'abc')");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM AD"), "2");
}

// A character column compared with a number is converted row by row, as the server converts it:
// a row that holds no number fails the statement (245), which changes nothing, whatever the
// operator, side, IN, BETWEEN or NOT; rows that hold numbers compare as numbers. A text compared
// with a number column is read as its number (245 for one that is none).
TEST_F(MSSqlAnswersTest, TextsAndNumbersCompareAsTheServerConvertsThem) {
    Run(*m_connection, "CREATE TABLE NV (ID int, V varchar(10))");
    Run(*m_connection, "CREATE TABLE NT (ID int, N int)");
    for (const char* row : {"1, 'a'", "2, '7'", "3, '8'"})
        Run(*m_connection, std::string("INSERT INTO NV VALUES (") + row + ")");
    for (const char* row : {"1, 10", "2, 20", "3, 30"})
        Run(*m_connection, std::string("INSERT INTO NT VALUES (") + row + ")");
    struct Refusal {
        const char* statement;
        int native;
    };
    const Refusal kRefused[] = {
        {"DELETE FROM NV WHERE V <> 7", 245},
        {"DELETE FROM NV WHERE V != 7", 245},
        {"UPDATE NV SET V = 'changed' WHERE V = 8", 245},
        {"DELETE FROM NV WHERE 7 < V", 245},
        {"DELETE FROM NV WHERE NOT (V = 7)", 245},
        {"DELETE FROM NV WHERE V NOT IN (7, 8)", 245},
        {"DELETE FROM NV WHERE V BETWEEN 1 AND 10", 245},
        {"DELETE FROM NV WHERE NV.V >= -1.5", 8114}, // to numeric
        {"DELETE FROM NV WHERE V < 1e1", 8114},      // to float
        {"DELETE FROM NV WHERE ID > 1 OR V <> 7", 245},
        {"DELETE FROM NT WHERE N <> 'abc'", 245},
        {"DELETE FROM NT WHERE N NOT IN ('10', 'abc')", 245},
        {"DELETE FROM NT WHERE 'abc' > N", 245},
    };
    for (const Refusal& c : kRefused) {
        SCOPED_TRACE(c.statement);
        const ServerError error = FailureOf([&] { Run(*m_connection, c.statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(error.kind(), ErrorKind::Conversion);
        EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM NV WHERE V IN ('a', '7', '8')"), "3");
        EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM NT"), "3");
    }
    Run(*m_connection, "DELETE FROM NV WHERE ID = 1");
    Run(*m_connection, "INSERT INTO NV VALUES (4, ' 07')");
    struct Case {
        const char* condition;
        const char* count;
    };
    const Case kCases[] = {
        {"V = 7", "2"},       {"7 = V", "2"},
        {"V > 10", "0"},      {"V < 10", "3"},
        {"V <> 7", "1"},      {"V BETWEEN 7 AND 7.5", "2"},
        {"V IN (8, 9)", "1"}, {"V = 7.0", "2"},
        {"NOT (V = 7)", "1"}, {"V = 7 AND ID = 4", "1"},
        {"V = '7'", "1"},     {"V > '10'", "2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(
            Single(*m_connection, std::string("SELECT count(*) FROM NV WHERE ") + c.condition),
            c.count);
    }
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM NT WHERE N = '20'"), "1");
    Run(*m_connection, "UPDATE NV SET V = 'changed' WHERE V = 8");
    EXPECT_EQ(Single(*m_connection, "SELECT ID FROM NV WHERE V = 'changed'"), "3");
}

// A column added by ALTER TABLE ... ADD, alone or in a list, refuses what does not fit as a
// column of CREATE TABLE does and compares as one; a list is added whole or not at all. The
// columns the schema adds to ELEMENT refuse the same way.
TEST_F(MSSqlAnswersTest, AddedColumnsAreCheckedAsCreatedOnes) {
    Run(*m_connection, "CREATE TABLE A (ID int PRIMARY KEY); INSERT INTO A (ID) VALUES (1); "
                       "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE) VALUES (1, 'D.DOC')");
    Run(*m_connection, "ALTER TABLE A ADD S varchar(5)");
    Run(*m_connection, "ALTER TABLE dbo.A ADD D decimal(5,2) NULL,[N] nvarchar(3)");
    struct Case {
        std::string statement;
        int native; // 0: written
    };
    const Case kCases[] = {
        {"UPDATE A SET S = 'abcde'", 0},
        {"UPDATE A SET S = 'abcdef'", 8152},
        {"UPDATE A SET D = -999.99", 0},
        {"UPDATE A SET D = 1000", 8115},
        {"UPDATE A SET [N] = 'xyz'", 0},
        {"UPDATE A SET [N] = 'wxyz'", 8152},
        {"UPDATE ELEMENT SET SHORT_DESC = '" + std::string(80, 's') + "'", 0},
        {"UPDATE ELEMENT SET SHORT_DESC = '" + std::string(300, 's') + "'", 8152},
        {"UPDATE ELEMENT SET LONG_DESC = '" + std::string(2001, 'l') + "'", 8152},
        {"UPDATE ELEMENT SET S_NOTE = '" + std::string(300, 'n') + "'", 8152},
        {"UPDATE ELEMENT SET CREATE_USER = '" + std::string(31, 'u') + "'", 8152},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement.substr(0, 60));
        if (c.native == 0) {
            EXPECT_NO_THROW(Run(*m_connection, c.statement));
            continue;
        }
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, c.statement); }).native(), c.native);
    }
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM A WHERE S = 'ABCDE'"), "1");
    EXPECT_EQ(Single(*m_connection, "SELECT LEN(SHORT_DESC) FROM ELEMENT"), "80");
    // A list that names a column the table has adds none of its columns.
    FailureOf([&] { Run(*m_connection, "ALTER TABLE A ADD E int, S int"); });
    EXPECT_EQ(FailureOf([&] { Single(*m_connection, "SELECT E FROM A"); }).native(), 207);
}

// A text literal that meets a datetime column is read as a time in every statement and for every
// comparison; a text that is no time is the server's conversion error, never a text comparison.
TEST_F(MSSqlAnswersTest, TextLiteralsMeetDatetimeColumnsAsTimes) {
    Run(*m_connection, "CREATE TABLE DT (K int PRIMARY KEY, D datetime, S varchar(30)); "
                       "INSERT INTO DT VALUES (1, '20090102', '20090102'); "
                       "INSERT INTO DT VALUES (2, '2009-01-02 13:45:00', 'x'); "
                       "INSERT INTO DT VALUES (3, '2026-12-15T08:00:00', 'y'); "
                       "INSERT INTO DT (K) VALUES (4); CREATE TABLE DS (K int, S datetime); "
                       "CREATE VIEW DV AS SELECT K FROM DT WHERE D >= '20090102' AND D < "
                       "'20090103'");
    struct Case {
        const char* query;
        const char* keys; // "241", "242": the server's conversion error; "written": no error
    };
    const Case kCases[] = {
        {"SELECT K FROM DT WHERE D = '20090102'", "1"},
        {"SELECT K FROM DT WHERE D = '2009-01-02 00:00:00'", "1"},
        {"SELECT K FROM DT WHERE '2009-01-02' = D", "1"},
        {"SELECT K FROM DT WHERE D >= '20090102' AND D < '20090103'", "1,2"},
        {"SELECT K FROM DT WHERE D BETWEEN '20000101' AND '20991231'", "1,2,3"},
        {"SELECT K FROM DT WHERE D NOT BETWEEN '20000101' AND '20091231'", "3"},
        {"SELECT K FROM DT WHERE D > '20261214'", "3"},
        {"SELECT K FROM DT WHERE D <= '2009-01-02 13:45'", "1,2"},
        {"SELECT K FROM DT WHERE D <> '20090102'", "2,3"},
        {"SELECT K FROM DT WHERE D IN ('20090102', '2026-12-15 08:00')", "1,3"},
        {"SELECT t.K FROM DT t WHERE t.D = '20090102 13:45'", "2"},
        {"SELECT K FROM DT WHERE K IN (SELECT K FROM DT x WHERE x.D < '2010-01-01')", "1,2"},
        {"SELECT K FROM DV", "1,2"},
        {"SELECT K FROM DT WHERE S = '20090102'", "1"}, // a text column compares texts
        {"SELECT K FROM DT WHERE D = '2009-13-01'", "242"},
        {"SELECT K FROM DT WHERE D = '20090230'", "242"},
        {"SELECT K FROM DT WHERE D > 'yesterday'", "241"},
        {"SELECT K FROM DT WHERE D > ''", "1,2,3"}, // the empty text is 1900-01-01
        {"SELECT K FROM DT WHERE D = ' '", ""},
        {"SELECT K FROM DT WHERE D BETWEEN '20090101' AND '2009-01-32'", "242"},
        {"UPDATE DT SET D = '2009-02-30' WHERE K = 4", "242"},
        {"UPDATE DT SET D = 'soon' WHERE K = 4", "241"},
        {"INSERT INTO DT (K, D) VALUES (5, 'no date')", "241"},
        // The condition of the SELECT that fills a table is about the SELECT's tables.
        {"INSERT INTO DS (K, S) SELECT K, S FROM DT WHERE S = 'no date'", "written"},
    };
    const auto keys = [&](const std::string& query) {
        return Joined(*m_connection, query + " ORDER BY K");
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        const std::string query = c.query;
        if (std::string(c.keys) == "written") {
            EXPECT_NO_THROW(Run(*m_connection, query));
            continue;
        }
        const std::string answer = c.keys;
        if (answer != "241" && answer != "242") {
            EXPECT_EQ(keys(query), answer);
            continue;
        }
        const ServerError error = FailureOf(
            [&] { query.starts_with("SELECT") ? (void)keys(query) : Run(*m_connection, query); });
        EXPECT_EQ(std::to_string(error.native()), answer) << error.what();
        EXPECT_EQ(error.kind(), ErrorKind::Conversion);
    }
    // Writes and deletes find their rows by time as well.
    Run(*m_connection, "UPDATE DT SET S = 'found' WHERE D > '20090101' AND D < '20090103'");
    EXPECT_EQ(keys("SELECT K FROM DT WHERE S = 'found'"), "1,2");
    Run(*m_connection, "DELETE FROM DT WHERE D >= '20090102' AND D < '20090103'");
    EXPECT_EQ(keys("SELECT K FROM DT"), "3,4");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM DT WHERE D IS NULL"), "1");
}

// The date, rights and bit fragments of the dialect, spliced into queries as its callers do.
TEST_F(MSSqlAnswersTest, DateRightsAndBitFragmentsSelectTheRightRows) {
    const ServerTime midnight = LocalServerNow() / kMillisecondsPerDay * kMillisecondsPerDay;
    Run(*m_connection, "CREATE TABLE E (QELKEY int PRIMARY KEY, RIGHTS int, CREATED datetime "
                       "DEFAULT GETDATE())");
    Run(*m_connection, "INSERT INTO E VALUES (1, 128, '" + FormatServerTime(midnight) +
                           "'); INSERT INTO E VALUES (2, 127, '" +
                           FormatServerTime(midnight - kMillisecondsPerDay) +
                           "'); INSERT INTO E VALUES (3, 384, '" +
                           FormatServerTime(midnight + kMillisecondsPerDay / 2) +
                           "'); INSERT INTO E (QELKEY, RIGHTS) VALUES (4, 4)");
    struct Case {
        const char* where;
        const char* keys;
    };
    const Case kCases[] = {
        {"CREATED = cast(convert(char(8),getdate(),112)as datetime)", "1"},
        {"CREATED = cast(cast(convert(char(8),getdate(),112) as datetime)-'19000102' as datetime)",
         "2"},
        {"(CAST(e.RIGHTS AS int) % 256 ) >= 128", "1,3"},
        {"(CAST(e.RIGHTS AS int) % 2 ) >= 1", "2"},
        {"(RIGHTS & 4) = 4", "2,4"},
        {"DATEDIFF(mi, CREATED, GETDATE()) = 0", "4"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(Joined(*m_connection, std::string("SELECT QELKEY FROM E e WHERE ") + c.where +
                                            " ORDER BY QELKEY"),
                  c.keys);
    }
}

TEST_F(MSSqlAnswersTest, GetDateIsLocalTimeAndTheJournalUsesTheSameClock) {
    // A zone far from UTC: a clock in UTC anywhere would show.
    setenv("TZ", "XYZ-9", 1);
    tzset();
    const std::string now = Single(*m_connection, "SELECT GETDATE()");
    const auto server = ParseServerTime(now);
    ASSERT_TRUE(server) << now;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    const auto expected = ParseServerTime(text);
    ASSERT_TRUE(expected);
    EXPECT_LE(std::llabs(*server - *expected), 5000) << now << " against " << text;

    // The journal's default time and GETDATE() agree, and the purge keeps the new rows.
    Run(*m_connection, "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES ('T', "
                       "'INSERT', 'QELKEY=1.00000')");
    const std::string old = FormatServerTime(*server - 31 * 60000);
    Run(*m_connection, "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY, CREATE_DATE) VALUES "
                       "('T', 'DELETE', 'QELKEY=2.00000', '" +
                           old + "')");
    EXPECT_EQ(Single(*m_connection, "SELECT DATEDIFF(mi, CREATE_DATE, GETDATE()) FROM DML_LOG "
                                    "WHERE ACTION = 'insert'"),
              "0");
    Run(*m_connection, "DELETE from DML_LOG where DATEDIFF(mi,CREATE_DATE,GETDATE()) > 30");
    EXPECT_EQ(Joined(*m_connection, "SELECT ACTION FROM DML_LOG"), "INSERT");
    unsetenv("TZ");
}

TEST_F(MSSqlAnswersTest, JournalIdsNeverStartAgainAfterThePurgeEmptiedTheTable) {
    const std::string insert = "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES ('T', "
                               "'UPDATE', 'QELKEY=1.00000')";
    Run(*m_connection, insert);
    Run(*m_connection, insert);
    EXPECT_EQ(Single(*m_connection, "SELECT MAX(ID) FROM DML_LOG"), "2");
    Run(*m_connection, "DELETE FROM DML_LOG");
    EXPECT_EQ(Single(*m_connection, "SELECT MAX(ID) FROM DML_LOG"), "(null)");
    Run(*m_connection, insert);
    EXPECT_EQ(Single(*m_connection, "SELECT MAX(ID) FROM DML_LOG"), "3");
    // An action the journal does not know leaves a column without its value: refused.
    EXPECT_EQ(FailureOf([&] {
                  Run(*m_connection, "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES "
                                     "('T','QELKEY=1')");
              }).native(),
              109);
}

} // namespace

namespace {

using namespace servertest;

class MSSqlConstraintAnswersTest : public ServerTest {};

// A duplicate in a UNIQUE constraint is 2627 as for a primary key; only an index made by CREATE
// UNIQUE INDEX answers 2601.
TEST_F(MSSqlConstraintAnswersTest, DuplicatesAnswerByTheKindOfUniqueness) {
    auto connection = Open();
    Run(*connection,
        "CREATE TABLE U (ID int PRIMARY KEY, CODE varchar(10) UNIQUE, A int, B int, "
        "C int, D int, CONSTRAINT UQ_AB UNIQUE (A, B)); "
        "CREATE UNIQUE INDEX U_CD ON U (C, D); INSERT INTO U VALUES (1, 'x', 1, 1, 1, 1)");
    struct Case {
        const char* statement;
        int native;
    };
    const Case kCases[] = {
        {"INSERT INTO U VALUES (1, 'y', 2, 2, 2, 2)", 2627},
        {"INSERT INTO U VALUES (2, 'X ', 2, 2, 2, 2)", 2627},
        {"INSERT INTO U VALUES (2, 'y', 1, 1, 2, 2)", 2627},
        {"INSERT INTO U VALUES (2, 'y', 2, 2, 1, 1)", 2601},
        {"INSERT INTO U VALUES (2, 'y', 1, 2, 1, 2)", 0},
        {"UPDATE U SET CODE = 'x' WHERE ID = 2", 2627},
        {"UPDATE U SET D = 1 WHERE ID = 2", 2601},
        // The users' and groups' ids are unique constraints of their tables.
        {"INSERT INTO VTL_USER (QELKEY, USERID) VALUES (1, 'Müller')", 0},
        {"INSERT INTO VTL_USER (QELKEY, USERID) VALUES (2, 'MÜLLER ')", 2627},
        {"INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (1, 'Staff')", 0},
        {"INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (2, 'staff')", 2627},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        if (c.native == 0) {
            EXPECT_NO_THROW(Run(*connection, c.statement));
            continue;
        }
        const ServerError error = FailureOf([&] { Run(*connection, c.statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(error.kind(), ErrorKind::Integrity);
    }
}

} // namespace
