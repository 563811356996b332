// Shapes of Transact-SQL whose engine meaning differs from the server's, run against the MS SQL
// personality: each answers as the server does or fails with its error, and a statement that
// writes leaves every row the server would keep.
#include "server_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace servertest;

class MSSqlServedShapesTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
        Run(*m_connection, "CREATE TABLE P (ID int PRIMARY KEY, GRP varchar(5), AMT int, "
                           "V varchar(10), DT datetime)");
        Run(*m_connection, "INSERT INTO P VALUES (1, 'x', 10, 'abc', '20000101')");
        Run(*m_connection, "INSERT INTO P VALUES (2, 'x', 20, '12abc', '20230930 10:00')");
        Run(*m_connection, "INSERT INTO P VALUES (3, 'y', 30, 'a-b', '20231005')");
        Run(*m_connection, "INSERT INTO P VALUES (5, 'z', 50, '-b', NULL)");
    }

    std::string Rows() { return Single(*m_connection, "SELECT COUNT(*) FROM P"); }

    std::unique_ptr<ServerConnection> m_connection;
};

TEST_F(MSSqlServedShapesTest, ValuesAnswerAsTheServer) {
    struct Case {
        const char* statement;
        const char* answer;
    };
    const Case kCases[] = {
        // A subquery that stands for one value: its one row, NULL for none.
        {"SELECT (SELECT AMT FROM P WHERE GRP = 'y')", "30"},
        {"SELECT ISNULL((SELECT AMT FROM P WHERE GRP = 'q'), -1)", "-1"},
        {"SELECT COUNT(*) FROM P a WHERE a.AMT = (SELECT b.AMT FROM P b WHERE b.ID = a.ID)", "4"},
        {"SELECT MAX(ID) FROM P WHERE AMT > (SELECT MIN(AMT) FROM P) + 15", "5"},
        {"SELECT CASE WHEN 1 = 1 THEN (SELECT GRP FROM P WHERE ID = 3) END", "y"},
        // Queries of several rows where a list or a table is asked for.
        {"SELECT COUNT(*) FROM P WHERE ID IN (SELECT ID FROM P WHERE GRP = 'x')", "2"},
        {"SELECT COUNT(*) FROM P a WHERE EXISTS (SELECT ID FROM P b WHERE b.GRP = a.GRP)", "4"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM P) d", "4"},
        {"SELECT COUNT(*) FROM P a JOIN (SELECT ID FROM P WHERE GRP = 'x') d ON d.ID = a.ID", "2"},
        // LEFT and RIGHT: all of a shorter text, none for 0.
        {"SELECT LEFT('abc', 2)", "ab"},
        {"SELECT RIGHT('abc', 2)", "bc"},
        {"SELECT LEFT('abc', 5) + '|'", "abc|"},
        {"SELECT RIGHT('abc', 0) + '|'", "|"},
        // money, smallmoney and bit of a text that holds one.
        {"SELECT CAST('12.5' AS money)", "12.5"},
        {"SELECT CAST(' 3.14159 ' AS smallmoney)", "3.1416"},
        {"SELECT CAST('-3.14155' AS money)", "-3.1416"},
        {"SELECT CAST('+.5' AS money)", "0.5"},
        {"SELECT CASE WHEN CAST('922337203685477.5807' AS money) > 922337203685477 THEN 1 ELSE 0 "
         "END",
         "1"},
        {"SELECT CAST('-214748.3648' AS smallmoney)", "-214748.3648"},
        {"SELECT CAST('true' AS bit)", "1"},
        {"SELECT CAST('FALSE' AS bit)", "0"},
        {"SELECT CAST(5 AS bit)", "1"},
        {"SELECT CAST('0' AS bit)", "0"},
        // NULLIF compares as = compares: a text beside a number converts to it.
        {"SELECT NULLIF(AMT, '10') FROM P WHERE ID = 1", "(null)"},
        {"SELECT NULLIF(AMT, '10') FROM P WHERE ID = 2", "20"},
        // A datetime against a number: the number is days since 1 January 1900.
        {"SELECT COUNT(*) FROM P WHERE DT > 45199", "1"},
        {"SELECT COUNT(*) FROM P WHERE 45199.5 < DT", "1"},
        {"SELECT COUNT(*) FROM P WHERE DT BETWEEN 36524 AND 36525", "1"},
        // A binary value: its bytes as a text's characters, its rightmost bytes as an integer.
        {"SELECT CAST(0x41 AS varchar)", "A"},
        {"SELECT CONVERT(varchar(5), 0x4142) + 'c'", "ABc"},
        {"SELECT COUNT(*) FROM P WHERE AMT = 0x0A OR 0x00000014 = AMT", "2"},
        {"SELECT COUNT(*) FROM P WHERE AMT IN (0x32, 0x1E)", "2"},
        {"SELECT COUNT(*) FROM P WHERE AMT > 0xFFFFFFFF", "4"}, // -1 as an int
        // name = value in a select list names the column.
        {"SELECT X = AMT + 1 FROM P WHERE ID = 1", "11"},
        {"SELECT [Total] = COUNT(*), N = 2 FROM P", "4"},
        {"SELECT X FROM (SELECT X = AMT, [Y Z] = ID FROM P WHERE ID = 2) d", "20"},
        {"SELECT TOP 1 X = (SELECT Y = MAX(AMT) FROM P) FROM P", "50"},
        // A number minus a datetime: the number as a datetime, less the datetime's days.
        {"SELECT CONVERT(varchar(8), 45205 - DT, 112) FROM P WHERE ID = 3", "19000104"},
        {"SELECT CONVERT(varchar(20), 45200.5 - DT, 120) FROM P WHERE ID = 2",
         "1900-01-04 02:00:00"},
        {"SELECT COUNT(*) FROM P WHERE 36524 - DT = 0", "1"},
        // ^ is the exclusive or of integers, ranked with + - & | from the left.
        {"SELECT 5 ^ 3", "6"},
        {"SELECT AMT ^ 15 FROM P WHERE ID = 1", "5"},
        {"SELECT -1 ^ 1", "-2"},
        {"SELECT 1 ^ 3 & 2", "2"},
        {"SELECT 2 + 3 ^ 1", "4"},
        {"SELECT 6 ^ 3 * 2", "0"},
        {"SELECT COUNT(*) FROM P WHERE ID ^ 1 = 0", "1"},
        {"SELECT ISNULL(CAST(NULL AS int) ^ 1, -1)", "-1"},
        // A datetime as a number: its days since 1900-01-01, the time their fraction; an
        // integer type rounds to the nearest day, noon and after up.
        {"SELECT CAST(DT AS float) FROM P WHERE ID = 1", "36524.0"},
        {"SELECT COUNT(*) FROM P WHERE CAST(DT AS float) BETWEEN 45197.41666 AND 45197.41667",
         "1"},
        {"SELECT CONVERT(real, DT) FROM P WHERE ID = 3", "45202.0"},
        {"SELECT CAST(CAST('18991231 18:00' AS datetime) AS float)", "-0.25"},
        {"SELECT CAST(DT AS int) FROM P WHERE ID = 2", "45197"},
        {"SELECT CONVERT(bigint, DT + 0.5) FROM P WHERE ID = 2", "45198"},
        {"SELECT CAST(CAST('20231001 12:00' AS datetime) AS int)", "45199"},
        {"SELECT CAST(CAST('20231001 11:59:59.997' AS datetime) AS int)", "45198"},
        {"SELECT CAST(CAST('18991231 06:00' AS datetime) AS int)", "-1"},
        {"SELECT COUNT(*) FROM P WHERE CAST(DT AS int) > 45197", "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
    }
}

TEST_F(MSSqlServedShapesTest, StatementsTheServerFailsChangeNoRow) {
    Run(*m_connection, "CREATE TABLE HT (AMT varchar(10), DT varchar(20))");
    Run(*m_connection, "INSERT INTO HT VALUES ('1.5', '40000')");
    Run(*m_connection, "CREATE TABLE HD (D decimal(3,1))");
    Run(*m_connection, "INSERT INTO HD VALUES (99.9)");
    struct Case {
        const char* statement;
        int native;
    };
    const Case kCases[] = {
        // A subquery of several rows where one value stands.
        {"UPDATE P SET AMT = (SELECT AMT FROM P WHERE GRP = 'x') WHERE ID = 5", 512},
        {"DELETE FROM P WHERE ID = (SELECT ID FROM P WHERE ID IN (1, 2))", 512},
        {"DELETE FROM P WHERE AMT > (SELECT AMT FROM P WHERE GRP = 'x') - 100", 512},
        {"DELETE FROM P WHERE 10 IN ((SELECT AMT FROM P WHERE GRP = 'x'), 7)", 512},
        {"DELETE FROM P WHERE 10 IN ((SELECT AMT FROM P WHERE GRP = 'x'))", 512},
        {"SELECT ISNULL((SELECT AMT FROM P), 0)", 512},
        // LEFT and RIGHT of a negative length.
        {"DELETE FROM P WHERE LEFT(V, ID - 3) = ''", 536},
        {"UPDATE P SET V = RIGHT(V, CHARINDEX('-', V) - 1)", 536},
        // A text that holds no money or bit.
        {"DELETE FROM P WHERE CAST(V AS money) = 0", 235},
        {"DELETE FROM P WHERE CAST(V AS smallmoney) = 12", 235},
        {"DELETE FROM P WHERE CAST(V AS bit) = 0", 245},
        {"DELETE FROM P WHERE ID = 1 AND CAST(REPLACE(V, 'abc', '1e3') AS money) = 1000", 235},
        // money and smallmoney beyond their ranges.
        {"DELETE FROM P WHERE CAST('922337203685477.5808' AS money) > 0", 8115},
        {"DELETE FROM P WHERE CAST('-922337203685477.58085' AS money) < 0", 8115},
        {"DELETE FROM P WHERE CAST('214748.3648' AS smallmoney) > 0", 8115},
        {"DELETE FROM P WHERE CAST(AMT * 10000 AS smallmoney) > 0", 8115},
        {"DELETE FROM P WHERE CAST(1e15 AS money) > 0", 8115},
        // int arithmetic of literals alone is int arithmetic too, in every clause.
        {"DELETE FROM P WHERE 2147483647 + 1 > 0", 8115},
        {"DELETE FROM P WHERE -2147483647 - 2 < 0", 8115},
        {"DELETE FROM P WHERE 65536 * 65536 <> 0", 8115},
        {"DELETE FROM P WHERE -(2147483647 + 1) < 0", 8115},
        {"SELECT ID, 2147483647 + 1 FROM P", 8115},
        {"UPDATE P SET AMT = 2147483647 + 1 - 1 WHERE ID = 5", 8115},
        {"INSERT INTO P (ID, AMT) VALUES (6, 46341 * 46341 / 2)", 8115},
        {"SELECT GRP FROM P GROUP BY GRP HAVING COUNT(*) + 2147483647 > 0", 8115},
        {"SELECT ID FROM P ORDER BY 2147483647 + ID", 8115},
        {"DELETE FROM P WHERE ID IN (SELECT a.ID FROM P a JOIN P b ON 2147483646 + 2 > b.ID)",
         8115},
        // int arithmetic of conversions to int, bigint arithmetic beyond 8 bytes.
        {"DELETE FROM P WHERE CAST(AMT AS smallint) + 2147483647 > 0", 8115},
        {"DELETE FROM P WHERE CAST(9223372036854775807 AS bigint) + 1 > 0", 8115},
        {"DELETE FROM P WHERE 1 - CONVERT(bigint, -9223372036854775807) - 3 > 0", 8115},
        {"DELETE FROM P WHERE CAST(4294967296 AS bigint) * 4294967 * 4294967 <> 0", 8115},
        {"UPDATE P SET AMT = -(CAST(9223372036854775807 AS bigint) + ID) / ID WHERE ID = 5", 8115},
        // Float arithmetic beyond the float range, at each step.
        {"DELETE FROM P WHERE CAST(1e308 * 10 AS float) > 0", 8115},
        {"DELETE FROM P WHERE 1e308 + 1e308 - 1e308 > 0", 8115},
        {"DELETE FROM P WHERE -1e308 - 1e308 * AMT < 0", 8115},
        {"DELETE FROM P WHERE CONVERT(float, AMT) * 1e307 / 1e307 > 0", 8115},
        {"UPDATE P SET AMT = (CAST(AMT AS real) * 1e300) * 1e300 WHERE ID = 5", 8115},
        {"DELETE FROM P WHERE ROUND(999.995, 2) > 0", 8115},
        // The sum of an int expression is an int.
        {"SELECT SUM(AMT * 20000000) FROM P", 8115},
        {"SELECT GRP FROM P GROUP BY GRP HAVING AVG(AMT + 2147483590) > 0", 8115},
        // NULLIF of a text and a number: the text converts to the number.
        {"DELETE FROM P WHERE NULLIF(GRP, 5) = 'x'", 245},
        // A subquery's name is its own table's column before the outer table's.
        {"UPDATE P SET AMT = (SELECT AMT FROM HT) WHERE ID = 5", 245},
        {"UPDATE P SET DT = (SELECT DT FROM HT) WHERE ID = 5", 241},
        {"UPDATE P SET AMT = (SELECT AMT FROM (SELECT '1.5' AS AMT) d) WHERE ID = 5", 245},
        {"DELETE FROM P WHERE AMT IN (SELECT AMT FROM HT)", 245},
        // A binary value too long for the text column it is written into.
        {"UPDATE P SET V = 0x4142434445464748494A4B WHERE ID = 3", 8152},
        // A predicate where a value stands.
        {"UPDATE P SET AMT = (ID = 1) WHERE ID = 5", 102},
        {"UPDATE P SET AMT = AMT + (V LIKE 'a%') WHERE ID = 5", 156},
        {"DELETE FROM P WHERE ABS(ID = 1) = 1", 102},
        {"DELETE FROM P WHERE (ID = 1) + 1 = 2", 102},
        {"DELETE FROM P WHERE ID IN (5, AMT IS NULL)", 156},
        {"DELETE FROM P WHERE CASE WHEN ID = 5 THEN ID BETWEEN 1 AND 9 END = 1", 156},
        {"INSERT INTO P (ID, AMT) VALUES (9, 1 = 1)", 102},
        {"DELETE FROM P WHERE ID IN (SELECT ID FROM P GROUP BY ID, AMT > 1)", 102},
        {"DELETE FROM P WHERE ID IN (SELECT TOP 1 ID FROM P ORDER BY AMT > 1)", 102},
        {"DELETE FROM P WHERE ID IN (SELECT X = ID = 5 FROM P)", 102},
        {"DELETE FROM P WHERE ID IN (SELECT P.ID = 5 FROM P)", 102},
        // ROUND of a decimal column to a value its precision does not hold.
        {"UPDATE P SET AMT = (SELECT ROUND(D, 0) FROM HD) WHERE ID = 5", 8115},
        {"DELETE FROM P WHERE AMT < (SELECT ROUND(HD.D, -1) FROM HD)", 8115},
        // ^ of no integer, a datetime as a number too small for its type.
        {"DELETE FROM P WHERE AMT ^ 1.5 > 0", 402},
        {"UPDATE P SET AMT = AMT ^ V WHERE ID = 5", 402},
        {"DELETE FROM P WHERE CAST(DT AS tinyint) > 0", 8115},
        {"UPDATE P SET AMT = CONVERT(smallint, DT) WHERE ID = 1", 8115},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const ServerError error = FailureOf([&] { Run(*m_connection, c.statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(Rows(), "4");
        EXPECT_EQ(Single(*m_connection, "SELECT AMT FROM P WHERE ID = 5"), "50");
        EXPECT_EQ(Single(*m_connection, "SELECT V FROM P WHERE ID = 3"), "a-b");
    }
    // A binary value written into a text column writes its bytes as characters.
    Run(*m_connection, "UPDATE P SET V = 0x41 WHERE ID = 5");
    EXPECT_EQ(Single(*m_connection, "SELECT COUNT(*) FROM P WHERE V = 'A'"), "1");
    // A datetime against a number deletes only the later rows.
    Run(*m_connection, "DELETE FROM P WHERE DT > 45199");
    EXPECT_EQ(Rows(), "3");
}

TEST_F(MSSqlServedShapesTest, QuotientsDivideAsIntegersOnlyBetweenIntegerTypes) {
    Run(*m_connection, "CREATE TABLE Q (ID int, D decimal(10,2), F float, M money)");
    Run(*m_connection, "INSERT INTO Q VALUES (1, 5.00, 5, 5)");
    for (const char* quotient :
         {"CAST(ID AS float) / 2 = 0.5", "CAST(5 AS decimal(10,2)) / 2 = 2.5", "(D) / 2 = 2.5",
          "-D / 2 = -2.5", "ISNULL(D, 0) / 2 = 2.5", "COALESCE(D, 0) / 2 = 2.5",
          "(SELECT D FROM Q) / 2 = 2.5", "ROUND(D, 0) / 2 = 2.5", "CEILING(F) / 2 = 2.5",
          "M / 2 = 2.5", "F / 2 = 2.5", "ID / 2 = 0", "5 / 2 = 2", "(ID + 4) / 2 = 2"}) {
        SCOPED_TRACE(quotient);
        std::string rows;
        EXPECT_NO_THROW(
            rows = Single(*m_connection, std::string("SELECT COUNT(*) FROM Q WHERE ") + quotient));
        EXPECT_EQ(rows, "1");
    }
    EXPECT_EQ(Single(*m_connection, "SELECT MAX(D) / 2 FROM Q"), "2.5");
    EXPECT_EQ(Single(*m_connection, "SELECT x / 2 FROM (SELECT D AS x FROM Q) d"), "2.5");
    Run(*m_connection, "DELETE FROM Q WHERE CAST(ID AS float) / 2 = 0");
    EXPECT_EQ(Single(*m_connection, "SELECT COUNT(*) FROM Q"), "1");
}

TEST_F(MSSqlServedShapesTest, ExactTypesAreReckonedInDecimal) {
    Run(*m_connection, "CREATE TABLE X (ID int, K decimal(18,5), M money, F float)");
    Run(*m_connection, "INSERT INTO X VALUES (1, 151, 0.10, 151)");
    struct Case {
        const char* condition;
        const char* rows;
    };
    const Case kCases[] = {
        {"K * 0.1 = 15.1", "1"},
        {"K * 0.1 > 15.1", "0"},
        {"M * 3 = 0.3", "1"},
        {"M * 3 <> 0.3", "0"},
        {"M + 0.2 = 0.3", "1"},
        {"M + M + M = 0.3", "1"},
        {"0.3 - M - M = M", "1"},
        {"K * M = 15.1", "1"},
        {"ID * 0.1 = 0.1", "1"},
        // A float is reckoned as a float: 151 * 0.1 is not 15.1 there.
        {"F * 0.1 = 15.1", "0"},
        // LIKE matches a number as the server writes it into a text.
        // A remainder of exact types is reckoned in decimal too.
        {"K % 0.1 = 0", "1"},
        {"K % 0.7 = 0.5", "1"},
        {"-K % 0.7 = -0.5", "1"},
        {"M % 0.03 = 0.01", "1"},
        {"ID % 2 = 1", "1"},
        {"K LIKE '151.00000'", "1"},
        {"M LIKE '%.10'", "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(Single(*m_connection, std::string("SELECT COUNT(*) FROM X WHERE ") + c.condition),
                  c.rows);
    }
    Run(*m_connection, "DELETE FROM X WHERE K * 0.1 > 15.1 AND K < 152");
    Run(*m_connection, "DELETE FROM X WHERE K % 0.1 <> 0");
    EXPECT_EQ(Single(*m_connection, "SELECT COUNT(*) FROM X"), "1");
    // The server has no remainder of a float.
    const ServerError error =
        FailureOf([&] { Run(*m_connection, "DELETE FROM X WHERE F % 2 = 1"); });
    EXPECT_EQ(error.native(), 402) << error.what();
    EXPECT_EQ(Single(*m_connection, "SELECT COUNT(*) FROM X"), "1");
}

TEST_F(MSSqlServedShapesTest, InsertedQueriesConvertTheirTextsAsOneRow) {
    // A text written into a number or datetime column converts as the server converts it.
    EXPECT_EQ(
        FailureOf([&] { Run(*m_connection, "INSERT INTO P (ID, AMT) SELECT 12, '1.5'"); }).native(),
        245);
    // '40000' is no time (the engine would take it for a number of days); a time of a form
    // the server reads whose month is out of range fails otherwise.
    for (const auto& c :
         {std::pair{"INSERT INTO P (ID, DT) SELECT 13, '40000'", 241},
          std::pair{"INSERT INTO P (ID, DT) VALUES (13, ' 1234567 ')", 241},
          std::pair{"INSERT INTO P (ID, DT) VALUES (13, '20231301')", 242},
          std::pair{"INSERT INTO P (ID, DT) VALUES (13, '2023-13-01 10:00')", 242}}) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, c.first); }).native(), c.second);
    }
    EXPECT_EQ(
        FailureOf([&] { Single(*m_connection, "SELECT CAST('40000' AS datetime)"); }).native(),
        241);
    // So do the values of a derived table, also by a name of the written table's columns or a
    // star.
    for (const auto& c :
         {std::pair{"INSERT INTO P (ID, AMT) SELECT 17, AMT FROM (SELECT '1.5' AS AMT) d", 245},
          std::pair{"INSERT INTO P (ID, DT) SELECT 17, DT FROM (SELECT '40000' AS DT) d", 241},
          std::pair{"INSERT INTO P (ID, AMT) SELECT * FROM (SELECT 17 AS a, '1.5' AS b) d", 245},
          std::pair{"INSERT INTO P (ID, DT) SELECT d.* FROM (SELECT 17 AS a, '40000' AS b) d",
                    241}}) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, c.first); }).native(), c.second);
    }
    EXPECT_EQ(Rows(), "4");
    Run(*m_connection, "INSERT INTO P (ID, DT) SELECT 14, '2023'");
    Run(*m_connection, "INSERT INTO P (ID, AMT) SELECT 15, ' 7 ' UNION ALL SELECT 16, '8'");
    EXPECT_EQ(Single(*m_connection, "SELECT COUNT(*) FROM P WHERE DT = '20230101'"), "1");
    EXPECT_EQ(Single(*m_connection, "SELECT SUM(AMT) FROM P WHERE ID > 14"), "15");
}

TEST_F(MSSqlServedShapesTest, LikeRangesFollowTheCollation) {
    Run(*m_connection, "UPDATE P SET V = 'Äpfel' WHERE ID = 1");
    struct Case {
        const char* condition;
        const char* rows;
    };
    const Case kCases[] = {
        {"V LIKE '[a-c]%'", "2"}, // Äpfel beside the a, and a-b
        {"V LIKE '[^a-c]%' AND V LIKE '%pfel'", "0"},
        {"V LIKE '[b-z]pfel'", "0"},
        {"V LIKE '[A]pfel'", "0"}, // a set of one character is that character
        {"V LIKE '[1-9]%'", "1"},
        {"PATINDEX('%[a-c]pfel', V) = 1", "1"},
        // A datetime is matched as the server writes it into a text (style 0).
        {"DT LIKE '2023-10%'", "0"},
        {"DT LIKE 'Oct  5 2023%'", "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(Single(*m_connection, std::string("SELECT COUNT(*) FROM P WHERE ") + c.condition),
                  c.rows);
    }
    Run(*m_connection, "DELETE FROM P WHERE V LIKE '[^a-c]%' AND V LIKE '%pfel'");
    Run(*m_connection, "DELETE FROM P WHERE DT LIKE '2023-10%'");
    EXPECT_EQ(Rows(), "4");
}

TEST_F(MSSqlServedShapesTest, SetOptionsAreServedOrRefuseTheirWholeText) {
    // Options whose setting is what the personality does are taken and change nothing.
    for (const char* text :
         {"SET NOCOUNT ON", "SET NOCOUNT OFF", "SET ANSI_NULLS, QUOTED_IDENTIFIER ON",
          "SET ARITHABORT OFF", "SET DATEFORMAT mdy", "SET LANGUAGE us_english",
          "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", "SET XACT_ABORT OFF"}) {
        SCOPED_TRACE(text);
        Run(*m_connection, text);
    }
    Run(*m_connection, "SET NOCOUNT ON; INSERT INTO P (ID, GRP) VALUES (6, 'w')");
    EXPECT_EQ(Rows(), "5");
    // Any other is refused, and so is every statement of its text.
    for (const char* text :
         {"SET DATEFORMAT xyz; INSERT INTO P (ID, DT) VALUES (7, '01/10/2023')",
          "SET DATEFORMAT @order", "SET DATEFORMAT dmy ymd", "SET ANSI_NULLS OFF",
          "SET IMPLICIT_TRANSACTIONS ON", "SET LANGUAGE Deutsch",
          "SET NOCOUNT, CONCAT_NULL_YIELDS_NULL OFF", "SET TEXTSIZE 10"}) {
        SCOPED_TRACE(text);
        const ServerError error = FailureOf([&] { Run(*m_connection, text); });
        EXPECT_EQ(error.kind(), ErrorKind::NotSupported) << error.what();
        EXPECT_NE(std::string(error.what()).find("not served by this personality"),
                  std::string::npos)
            << error.what();
        EXPECT_EQ(Rows(), "5");
    }
}

TEST_F(MSSqlServedShapesTest, XactAbortRollsTheTransactionBackAtAFailure) {
    // By default a failing statement is undone alone and the transaction goes on.
    Run(*m_connection, "BEGIN TRANSACTION");
    Run(*m_connection, "INSERT INTO P (ID, GRP) VALUES (7, 'a')");
    EXPECT_EQ(
        FailureOf([&] { Run(*m_connection, "INSERT INTO P (ID, GRP) VALUES (1, 'b')"); }).native(),
        2627);
    Run(*m_connection, "COMMIT");
    EXPECT_EQ(Rows(), "5");
    // Under XACT_ABORT ON the failure rolls the whole transaction back.
    Run(*m_connection, "SET XACT_ABORT ON");
    Run(*m_connection, "BEGIN TRANSACTION");
    Run(*m_connection, "INSERT INTO P (ID, GRP) VALUES (8, 'a')");
    EXPECT_EQ(
        FailureOf([&] { Run(*m_connection, "INSERT INTO P (ID, GRP) VALUES (1, 'b')"); }).native(),
        2627);
    EXPECT_EQ(m_connection->transaction_level(), 0);
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "COMMIT"); }).native(), 3902);
    EXPECT_EQ(Rows(), "5");
    Run(*m_connection, "SET XACT_ABORT OFF");
    Run(*m_connection, "BEGIN TRANSACTION");
    Run(*m_connection, "INSERT INTO P (ID, GRP) VALUES (9, 'a')");
    FailureOf([&] { Run(*m_connection, "INSERT INTO P (ID, GRP) VALUES (1, 'b')"); });
    Run(*m_connection, "COMMIT");
    EXPECT_EQ(Rows(), "6");
}

} // namespace

namespace {

TEST_F(MSSqlServedShapesTest, TextsOfTwoTablesCompareWithoutTrailingBlanks) {
    // The server compares texts as if padded with blanks, whichever table holds them.
    Run(*m_connection, "CREATE TABLE HN (V varchar(20))");
    Run(*m_connection, "INSERT INTO HN VALUES ('ABC ')");
    Run(*m_connection, "INSERT INTO HN VALUES ('y')");
    struct Case {
        const char* statement;
        const char* answer;
    };
    const Case kCases[] = {
        {"SELECT COUNT(*) FROM P p JOIN HN h ON h.V = p.V", "1"},
        {"SELECT COUNT(*) FROM P p JOIN HN h ON p.V = h.V", "1"},
        {"SELECT COUNT(*) FROM P p, HN h WHERE h.V = p.V", "1"},
        {"SELECT COUNT(*) FROM P a JOIN P b ON a.GRP = b.GRP", "6"},
        {"SELECT COUNT(*) FROM P p JOIN HN h ON h.V = p.GRP", "1"},
        {"SELECT COUNT(*) FROM P WHERE ID NOT IN (SELECT p.ID FROM P p JOIN HN h ON h.V = p.V)",
         "3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
    }
    Run(*m_connection,
        "DELETE FROM P WHERE ID = 1 AND ID NOT IN (SELECT p.ID FROM P p JOIN HN h ON h.V = p.V)");
    EXPECT_EQ(Rows(), "4");
}

} // namespace

namespace {

// Values of different types that make one value (a UNION's column, ISNULL, COALESCE, a CASE's
// results, a comparison, + and -) take the type of the highest precedence: a text converts to
// the number or datetime beside it, failing where it holds none.
TEST_F(MSSqlServedShapesTest, MixedTypesTakeTheTypeOfHigherPrecedence) {
    Run(*m_connection, "CREATE TABLE B (ID int, F bit, N int, M money)");
    Run(*m_connection, "INSERT INTO B VALUES (1, 1, NULL, 2.5)");
    struct Case {
        const char* statement;
        const char* answer; // nullptr where the server fails
        int native;
    };
    const Case kCases[] = {
        // A bit against the words true and false.
        {"SELECT COUNT(*) FROM B WHERE F = 'true'", "1", 0},
        {"SELECT COUNT(*) FROM B WHERE F = ' FALSE '", "0", 0},
        {"SELECT COUNT(*) FROM B WHERE 'true' = F AND F IN ('false', 'true')", "1", 0},
        {"SELECT COUNT(*) FROM B WHERE F = 'yes'", nullptr, 245},
        {"SELECT COUNT(*) FROM B WHERE M = 'abc'", nullptr, 235},
        {"SELECT COUNT(*) FROM B WHERE M = ' 2.5'", "1", 0},
        // The columns of a UNION.
        {"SELECT COUNT(*) FROM (SELECT ID FROM P UNION SELECT '1') d", "4", 0},
        {"SELECT COUNT(*) FROM (SELECT ID FROM P UNION ALL SELECT NULL) d", "5", 0},
        {"SELECT COUNT(*) FROM P WHERE ID IN (SELECT AMT FROM P UNION SELECT ' 3 ')", "1", 0},
        {"SELECT COUNT(*) FROM (SELECT ID FROM P UNION SELECT V FROM P WHERE ID = 3) d", nullptr,
         245},
        {"SELECT 1, 'a' UNION SELECT 2, 1", nullptr, 245},
        {"SELECT MAX(x) FROM (SELECT DT AS x FROM P UNION SELECT '20240101') d",
         "2024-01-01 00:00:00", 0},
        {"SELECT COUNT(*) FROM (SELECT DT FROM P UNION SELECT 'x') d", nullptr, 241},
        // ISNULL takes its first argument's type, COALESCE and CASE the highest of theirs.
        {"SELECT ISNULL(N, '') FROM B", "0", 0},
        {"SELECT ISNULL(N, 'a') FROM B", nullptr, 245},
        {"SELECT ISNULL(DT, 'x') FROM P WHERE ID = 5", nullptr, 241},
        {"SELECT COALESCE(N, '7') + 1 FROM B", "8", 0},
        {"SELECT COALESCE(N, 'a') FROM B", nullptr, 245},
        {"SELECT COALESCE(NULL, NULL)", nullptr, 4127},
        {"SELECT CASE WHEN ID = 1 THEN '5' ELSE 2 END + 1 FROM B", "6", 0},
        {"SELECT CASE ID WHEN 1 THEN 'a' ELSE 2 END FROM B", nullptr, 245},
        {"SELECT COUNT(*) FROM P WHERE CASE WHEN ID = 1 THEN V ELSE AMT END = 10", nullptr, 245},
        // A text beside a datetime in + converts to a datetime.
        {"SELECT 'Date: ' + DT FROM P WHERE ID = 1", nullptr, 241},
        {"SELECT '19000102' + DT FROM P WHERE ID = 1", "2000-01-02 00:00:00", 0},
        // ... also where the sum is matched by LIKE as its text.
        {"SELECT COUNT(*) FROM P WHERE 'x' + DT LIKE '%'", nullptr, 241},
        {"SELECT COUNT(*) FROM P WHERE '19000102' + DT LIKE 'Jan  2 2000%'", "1", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        if (c.answer) {
            EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
            continue;
        }
        const ServerError error = FailureOf([&] { Single(*m_connection, c.statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
    }
    // A condition the server fails at the row of ID 5 (no DT, V no time) deletes nothing.
    for (const char* statement :
         {"DELETE FROM P WHERE ISNULL(DT, V) > '20000101'",
          "DELETE FROM P WHERE COALESCE(DT, V, 0) > '20000101'",
          "DELETE FROM P WHERE CASE WHEN ID < 5 THEN DT ELSE V END > '20000101'",
          "DELETE FROM P WHERE ID IN (SELECT ID FROM P UNION SELECT V FROM P)"}) {
        SCOPED_TRACE(statement);
        FailureOf([&] { Run(*m_connection, statement); });
        EXPECT_EQ(Rows(), "4");
    }
}

} // namespace

namespace {

// A float is written into a text in the style 0 (at most 6 significant digits); FLOOR and
// CEILING of a decimal are whole numbers of the decimal's type, not floats.
TEST_F(MSSqlServedShapesTest, NumbersKeepTheirTypeInTextsAndRounding) {
    Run(*m_connection,
        "CREATE TABLE F (ID int, FL float, D decimal(10,2), T varchar(20), S decimal(3,1))");
    Run(*m_connection, "INSERT INTO F VALUES (1, 1234567, 2.5, NULL, 99.9)");
    struct Case {
        const char* statement;
        const char* answer; // nullptr where the server fails
    };
    const Case kCases[] = {
        {"SELECT CAST(FL AS varchar(30)) FROM F", "1.23457e+006"},
        {"SELECT CONVERT(varchar(30), FL) FROM F", "1.23457e+006"},
        {"SELECT 'x' + CAST(FL / 10 AS varchar) FROM F", "x123457"},
        {"SELECT CAST(0.00001e0 AS varchar(30))", "1e-005"},
        {"SELECT CAST(1e0 / 3 AS varchar(30))", "0.333333"},
        {"SELECT CAST(CAST(2 AS float) AS varchar(10))", "2"},
        {"SELECT CAST(CAST(12 AS double precision) AS varchar)", "12"},
        {"SELECT CAST(CAST(1 AS double precision) / 3 AS varchar(30))", "0.333333"},
        {"SELECT COUNT(*) FROM F WHERE FL LIKE '1.2%e+006'", "1"},
        {"SELECT CONVERT(varchar(30), FL, 0) FROM F", "1.23457e+006"},
        {"SELECT CONVERT(varchar(30), FL, 1) FROM F", "1.2345670e+006"},
        {"SELECT CONVERT(varchar(30), -FL / 1000, 2) FROM F", "-1.234567000000000e+003"},
        {"SELECT CAST(FL AS varchar(5)) FROM F", nullptr},
        {"SELECT FLOOR(-1.5)", "-2"},
        {"SELECT CEILING(-1.5)", "-1"},
        {"SELECT FLOOR(D) FROM F", "2"},
        {"SELECT CEILING(D) + 1 FROM F", "4"},
        {"SELECT FLOOR(-3) / 2", "-1"},
        // ROUND keeps a decimal literal's precision: 999.995 is numeric(6,3).
        {"SELECT ROUND(999.994, 2)", "999.99"},
        {"SELECT ROUND(-0.45, 1)", "-0.5"},
        {"SELECT ROUND(0.5, 0)", nullptr},
        {"SELECT ROUND(999.995, 2)", nullptr},
        {"SELECT ROUND(0.95, 1)", nullptr},
        {"SELECT ROUND(-99.95, 1, 0)", nullptr},
        // ... and a decimal column its declared precision: S is decimal(3,1).
        {"SELECT ROUND(S, 1) FROM F", "99.9"},
        {"SELECT ROUND(F.S, 1, 1) FROM F", "99.9"},
        {"SELECT ROUND(S, 0) FROM F", nullptr},
        {"SELECT ROUND(S, -1) FROM F", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        if (c.answer)
            EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
        else
            EXPECT_EQ(FailureOf([&] { Single(*m_connection, c.statement); }).native(), 8115);
    }
    const ServerError refused =
        FailureOf([&] { Single(*m_connection, "SELECT CONVERT(varchar(30), FL, 3) FROM F"); });
    EXPECT_EQ(refused.kind(), ErrorKind::NotSupported) << refused.what();
    Run(*m_connection, "UPDATE F SET T = FL * 2");
    EXPECT_EQ(Single(*m_connection, "SELECT T FROM F"), "2.46913e+006");
}

} // namespace
