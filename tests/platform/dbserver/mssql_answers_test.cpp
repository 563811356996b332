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
        {"SELECT (6 & 4) = 4", "1"},
        {"SELECT CAST('130' AS int) % 256 >= 128", "1"},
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
        {"SELECT DATEDIFF(mi, '2024-05-17 10:00:59', '2024-05-17 10:31:00')", "31"},
        {"SELECT DATEDIFF(minute, '2024-05-17 10:31:00', '2024-05-17 10:00:59')", "-31"},
        {"SELECT DATEDIFF(dd, '2024-12-31 23:59', '2025-01-01 00:01')", "1"},
        {"SELECT DATEDIFF(yy, '2024-12-31', '2025-01-01')", "1"},
        {"SELECT DATEDIFF(month, '2024-01-31', '2024-03-01')", "2"},
        {"SELECT DATEDIFF(wk, '2024-05-18', '2024-05-19')", "1"}, // Saturday to Sunday
        {"SELECT DATEDIFF(ss, '2024-05-17 10:00:00.999', '2024-05-17 10:00:01')", "1"},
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
        {"SELECT cast('2024-02-30' as datetime)", 241, ErrorKind::Conversion},
        {"SELECT DATEDIFF(xx, '2024-01-01', '2024-01-02')", 155, ErrorKind::Syntax},
        {"SELECT convert(foo, 1)", 243, ErrorKind::Syntax},
        {"SELECT convert(varchar, cast('2024-01-01' as datetime), 999)", 281, ErrorKind::Syntax},
        {"SELECT convert(int, '1x')", 245, ErrorKind::Conversion},
        {"SELECT 9223372036854775807 + A FROM (SELECT 1 AS A)", 8115, ErrorKind::Overflow},
        {"INSERT INTO T (A, B) VALUES (1)", 109, ErrorKind::Syntax},
        {"INSERT INTO T (A) VALUES (1, 'x')", 110, ErrorKind::Syntax},
        {"SELECT DATEADD(dd, 1, GETDATE())", 50000, ErrorKind::NotSupported},
        {"SELECT NOSUCH(1)", 195, ErrorKind::Syntax},
        {"SELECT 'a' LIKE 'a' ESCAPE 'ab'", 506, ErrorKind::Syntax},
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
        EXPECT_EQ(Single(*m_connection, std::string("SELECT ifnull(group_concat(N), '') FROM "
                                                    "(SELECT N FROM P WHERE ") +
                                            c.where + " ORDER BY N)"),
                  c.keys);
    }
    EXPECT_EQ(Single(*m_connection, "SELECT group_concat(NAME, '/') FROM (SELECT NAME FROM P "
                                    "ORDER BY NAME)"),
              "b_x[1]/bax1/Müller/Šárka");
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
        EXPECT_EQ(Single(*m_connection, std::string("SELECT ifnull(group_concat(QELKEY), '') FROM "
                                                    "(SELECT QELKEY FROM E e WHERE ") +
                                            c.where + " ORDER BY QELKEY)"),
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
    EXPECT_EQ(Single(*m_connection, "SELECT group_concat(ACTION) FROM DML_LOG"), "INSERT");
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
