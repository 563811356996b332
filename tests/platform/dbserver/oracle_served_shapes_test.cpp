// Shapes of Oracle SQL whose engine meaning differs from the server's, run against the Oracle
// personality: each answers as Oracle does or fails with its error, and a statement that writes
// leaves every row Oracle would keep.
#include "oracle_test_support.h"

namespace {

using namespace oracletest;

class OracleServedShapesTest : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        m_connection = Connect();
        Run(m_connection, "CREATE TABLE P (ID NUMBER(10) PRIMARY KEY, GRP VARCHAR2(5), "
                          "AMT NUMBER(10), V VARCHAR2(10), DT DATE)");
        Run(m_connection, "INSERT INTO P VALUES (1, 'x', 10, 'abc', DATE '2000-01-01')");
        Run(m_connection, "INSERT INTO P VALUES (2, 'x', 20, '12abc', DATE '2023-09-30')");
        Run(m_connection, "INSERT INTO P VALUES (3, 'y', 30, 'a-b', DATE '2023-10-05')");
        Run(m_connection, "INSERT INTO P VALUES (5, 'z', 50, '-b', NULL)");
    }

    std::string First(const std::string& statement) {
        const std::vector<std::string> rows = Column(m_connection, statement);
        return rows.empty() ? "(no row)" : rows.front();
    }

    _ConnectionPtr m_connection;
};

TEST_F(OracleServedShapesTest, ValuesAnswerAsOracle) {
    struct Case {
        const char* statement;
        const char* answer;
    };
    const Case kCases[] = {
        // A subquery that stands for one value: its one row, NULL for none.
        {"SELECT (SELECT AMT FROM P WHERE GRP = 'y') FROM DUAL", "30"},
        {"SELECT NVL((SELECT AMT FROM P WHERE GRP = 'q'), -1) FROM DUAL", "-1"},
        {"SELECT COUNT(*) FROM P a WHERE a.AMT = (SELECT b.AMT FROM P b WHERE b.ID = a.ID)", "4"},
        {"SELECT MAX(ID) FROM P WHERE AMT > (SELECT MIN(AMT) FROM P) + 15", "5"},
        // Queries of several rows where a list or a table is asked for.
        {"SELECT COUNT(*) FROM P WHERE ID IN (SELECT ID FROM P WHERE GRP = 'x')", "2"},
        {"SELECT COUNT(*) FROM P a WHERE EXISTS (SELECT ID FROM P b WHERE b.GRP = a.GRP)", "4"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM P) d", "4"},
        // SUBSTR: position 0 counts as 1; a length below 1 gives NULL.
        {"SELECT SUBSTR('abc', 0, 2) FROM DUAL", "ab"},
        {"SELECT SUBSTR('abc', 2) FROM DUAL", "bc"},
        {"SELECT SUBSTR('abc', -2, 1) FROM DUAL", "b"},
        {"SELECT NVL(SUBSTR('abc', 2, 0), 'null') FROM DUAL", "null"},
        {"SELECT NVL(SUBSTR('abc', 3, -1), 'null') FROM DUAL", "null"},
        {"SELECT NVL(SUBSTR('abc', 2, 0.5), 'null') FROM DUAL", "null"},
        {"SELECT NVL(SUBSTR('abc', -4), 'null') FROM DUAL", "null"},
        {"SELECT NVL(SUBSTR('abc', -5, 3), 'null') FROM DUAL", "null"},
        {"SELECT NVL(SUBSTR('abc', 4), 'null') FROM DUAL", "null"},
        {"SELECT SUBSTR('abc', -3) FROM DUAL", "abc"},
        {"SELECT SUBSTR('abc', 2.9, 1.9) FROM DUAL", "b"},
        {"SELECT SUBSTR('Pr\xFC" "fung', -5, 2) FROM DUAL", "\xFC" "f"}, // in code page 1252
        {"SELECT COUNT(*) FROM P WHERE SUBSTR(V, 2, INSTR(V, '-') - 1) IS NULL", "3"},
        // NULLIF of one type family.
        {"SELECT NVL(NULLIF(AMT, 10), -1) FROM P WHERE ID = 1", "-1"},
        {"SELECT NULLIF(GRP, 'q') FROM P WHERE ID = 1", "x"},
        // A result below 1e-130 in magnitude is 0 in a NUMBER, and so is a text read as one.
        {"SELECT COUNT(*) FROM P WHERE 1e-100 * 1e-100 = 0 AND AMT * 1e-129 / 1000 = 0", "4"},
        {"SELECT TO_NUMBER('1e-200') FROM DUAL", "0"},
        {"SELECT COUNT(*) FROM P WHERE AMT * '1e-135' = 0 AND CAST('-1e-140' AS NUMBER) = 0", "4"},
        // ROUND of any magnitude to tens, hundreds, ...
        {"SELECT COUNT(*) FROM DUAL WHERE ROUND(1.5e21, -21) = 2e21", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE ROUND(-1.2345e24, -21) = -1.235e24", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE ROUND(4.5e50, -50) = 5e50", "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE ROUND(1.25e-100, 101) = 1.3e-100", "1"},
        // CAST to a DATE reads a text in the session's date format; a DATE stays.
        {"SELECT CAST('2023-09-30' AS DATE) - DATE '2023-09-01' FROM DUAL", "29"},
        {"SELECT COUNT(*) FROM P WHERE DT = CAST(' 2023-09-30 ' AS DATE)", "1"},
        {"SELECT COUNT(*) FROM P WHERE CAST(DT AS DATE) = DT", "3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(First(c.statement), c.answer);
    }
}

TEST_F(OracleServedShapesTest, NumbersAreReckonedInDecimal) {
    Run(m_connection, "CREATE TABLE X (ID NUMBER(10), K NUMBER(18,5), M NUMBER(10,2))");
    Run(m_connection, "INSERT INTO X VALUES (1, 151, 0.10)");
    for (const char* condition :
         {"K * 0.1 = 15.1", "M * 3 = 0.3", "M + 0.2 = 0.3", "M + M + M = 0.3", "0.3 - M - M = M",
          "K * M = 15.1", "3 * M = 0.3", "MOD(K, 0.1) = 0", "MOD(K, 0.7) = 0.5",
          "MOD(-K, 0.7) = -0.5", "MOD(M, 0.03) = 0.01", "MOD(K, 0) = K"}) {
        SCOPED_TRACE(condition);
        EXPECT_EQ(First(std::string("SELECT COUNT(*) FROM X WHERE ") + condition), "1");
    }
    // LIKE matches a number as TO_CHAR writes it, a DATE in the session's date format.
    EXPECT_EQ(First("SELECT COUNT(*) FROM X WHERE M LIKE '.1'"), "1");
    EXPECT_EQ(First("SELECT COUNT(*) FROM X WHERE M LIKE '0%'"), "0");
    EXPECT_EQ(First("SELECT COUNT(*) FROM P WHERE DT LIKE '2023%'"), "0");
    Run(m_connection, "DELETE FROM X WHERE K * 0.1 > 15.1 AND K < 152");
    Run(m_connection, "DELETE FROM X WHERE MOD(K, 0.1) <> 0");
    EXPECT_EQ(First("SELECT COUNT(*) FROM X"), "1");
}

TEST_F(OracleServedShapesTest, EveryWriteIntoADateStoresTheDate) {
    Run(m_connection, "INSERT INTO P (ID, DT) VALUES (6, '2023-9-30')");
    Run(m_connection, "INSERT INTO P (ID, DT) SELECT 7, '2023-9-30' FROM DUAL");
    // ... also from a derived table, by a name of the written table's columns or a star.
    Run(m_connection, "INSERT INTO P (ID, DT) SELECT ID, DT FROM (SELECT 8 ID, '2023-9-30' DT "
                      "FROM DUAL)");
    Run(m_connection, "INSERT INTO P (ID, DT) SELECT * FROM (SELECT 9, '2023-9-30' FROM DUAL)");
    // ... and so does a subquery's own column of the written column's name.
    Run(m_connection,
        "UPDATE P SET DT = (SELECT DT FROM (SELECT '2023-9-30' DT FROM DUAL)) WHERE ID = 5");
    EXPECT_EQ(First("SELECT COUNT(*) FROM P WHERE DT = DATE '2023-09-30'"), "6");
    Run(m_connection, "DELETE FROM P WHERE DT > DATE '2023-09-30'");
    EXPECT_EQ(First("SELECT COUNT(*) FROM P"), "7");
    const Failure failure =
        FailureOf([&] { Run(m_connection, "INSERT INTO P (ID, AMT) VALUES (8, 'x1')"); });
    EXPECT_EQ(failure.native, 1722) << failure.description;
}

TEST_F(OracleServedShapesTest, StatementsOracleFailsChangeNoRow) {
    struct Case {
        const char* statement;
        LONG native;
    };
    const Case kCases[] = {
        // A subquery of several rows where one value stands.
        {"UPDATE P SET AMT = (SELECT AMT FROM P WHERE GRP = 'x') WHERE ID = 5", 1427},
        {"DELETE FROM P WHERE ID = (SELECT ID FROM P WHERE ID IN (1, 2))", 1427},
        {"DELETE P WHERE AMT > (SELECT AMT FROM P WHERE GRP = 'x') - 100", 1427},
        {"DELETE FROM P WHERE 10 IN ((SELECT AMT FROM P WHERE GRP = 'x'), 7)", 1427},
        // A DATE against a number, NULLIF of a text and a number.
        {"DELETE FROM P WHERE DT > 45199", 932},
        {"DELETE FROM P WHERE 45199 <= DT", 932},
        {"DELETE FROM P WHERE NULLIF(V, 5) = 'abc'", 932},
        // NUMBER holds magnitudes below 1e126: arithmetic beyond them overflows, wherever it
        // stands.
        {"DELETE FROM P WHERE 1e125 * 1e10 > 0", 1426},
        {"DELETE FROM P WHERE AMT * 1e125 > 0", 1426},
        {"DELETE FROM P WHERE 9e125 + 9e125 > 0", 1426},
        {"DELETE FROM P WHERE -9e125 - AMT * 1e124 < 0", 1426},
        {"DELETE FROM P WHERE 100 / 1e-125 > 0", 1426},
        {"DELETE FROM P WHERE AMT / 1e-125 > 0", 1426},
        {"DELETE FROM P WHERE POWER(10, 126) > 0", 1426},
        {"DELETE FROM P WHERE (SELECT SUM(AMT * 1e124) FROM P) > 0", 1426},
        {"DELETE FROM P WHERE GRP IN (SELECT GRP FROM P GROUP BY GRP HAVING SUM(AMT * 4e124) > 0)",
         1426},
        {"UPDATE P SET AMT = 1 WHERE ID IN (SELECT a.ID FROM P a JOIN P b ON a.AMT * 1e125 > b.ID)",
         1426},
        {"UPDATE P SET AMT = AMT * 1e125 / 1e120 WHERE ID = 5", 1426},
        {"INSERT INTO P (ID, V) VALUES (9, 1e125 * 10)", 1426},
        {"INSERT INTO P (ID) SELECT ID + 10 FROM P ORDER BY AMT * 1e125", 1426},
        // A text read as a number beyond NUMBER's range, wherever it converts.
        {"DELETE FROM P WHERE TO_NUMBER('1e200') > 0", 1426},
        {"DELETE FROM P WHERE CAST('1e200' AS NUMBER) > 0", 1426},
        {"DELETE FROM P WHERE AMT < '1e200'", 1426},
        {"DELETE FROM P WHERE '-1e130' - AMT < 0", 1426},
        {"UPDATE P SET AMT = ROUND(9.99e125, -125) WHERE ID = 5", 1426},
        // CAST to a DATE of a text that is none, of a number.
        {"DELETE FROM P WHERE DT < CAST(V AS DATE)", 1858},
        {"DELETE FROM P WHERE DT < CAST(AMT AS DATE)", 932},
        {"DELETE FROM P WHERE DT < CAST(NVL(AMT, 0) AS DATE)", 932},
        // A predicate where a value stands.
        {"UPDATE P SET AMT = (ID = 1) WHERE ID = 5", 907},
        {"UPDATE P SET AMT = AMT > 1 WHERE ID = 5", 933},
        {"DELETE FROM P WHERE ABS(ID = 1) = 1", 907},
        {"DELETE FROM P WHERE (ID = 1) + 1 = 2", 907},
        {"DELETE FROM P WHERE ID IN (5, AMT IS NULL)", 907},
        {"DELETE FROM P WHERE V || (ID IN (1, 2)) = 'abc1'", 907},
        {"DELETE FROM P WHERE CASE WHEN ID = 5 THEN ID BETWEEN 1 AND 9 END = 1", 905},
        {"INSERT INTO P (ID, AMT) VALUES (9, 1 = 1)", 917},
        {"DELETE FROM P WHERE ID IN (SELECT ID FROM P GROUP BY ID, AMT > 1)", 933},
        {"DELETE FROM P WHERE ID IN (SELECT MAX(ID) FROM P ORDER BY V LIKE 'a%')", 933},
        {"DELETE FROM P WHERE ID IN (SELECT NVL(AMT > 1, 0) FROM P)", 907},
        // A DATE holds the years 4712 BC to 9999.
        {"DELETE FROM P WHERE DATE '9999-12-31' + 1 > DATE '2000-01-01'", 1841},
        {"DELETE FROM P WHERE DT - 3000000 < DATE '2000-01-01'", 1841},
        {"DELETE FROM P WHERE ADD_MONTHS(DT, 100000) > DT", 1841},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const Failure failure = FailureOf([&] { Run(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        EXPECT_EQ(First("SELECT COUNT(*) FROM P"), "4");
        EXPECT_EQ(First("SELECT AMT FROM P WHERE ID = 5"), "50");
    }
    // SUBSTR of a length below 1 is NULL, and so matches no row.
    Run(m_connection, "DELETE FROM P WHERE SUBSTR(V, 2, INSTR(V, '-') - 1) = 'a'");
    EXPECT_EQ(First("SELECT COUNT(*) FROM P"), "4");
}

} // namespace

namespace {

// A DATE written into a character column is its text in the session's date format, failing
// where the column is too short for it.
TEST_F(OracleServedShapesTest, ADateWrittenIntoATextTakesTheSessionsFormat) {
    Run(m_connection, "UPDATE P SET V = DT WHERE ID = 3");
    Run(m_connection, "INSERT INTO P (ID, V) SELECT 6, DT FROM P WHERE ID = 2");
    Run(m_connection, "INSERT INTO P (ID, V) VALUES (7, DATE '2024-02-29')");
    EXPECT_EQ(First("SELECT V FROM P WHERE ID = 3"), "05-OCT-23");
    EXPECT_EQ(First("SELECT V FROM P WHERE ID = 6"), "30-SEP-23");
    EXPECT_EQ(First("SELECT V FROM P WHERE ID = 7"), "29-FEB-24");
    const Failure failure = FailureOf([&] { Run(m_connection, "UPDATE P SET GRP = DT"); });
    EXPECT_EQ(failure.native, 12899) << failure.description;
    EXPECT_EQ(First("SELECT COUNT(*) FROM P WHERE GRP IN ('x', 'y', 'z')"), "4");
}

// GREATEST and LEAST convert every argument to the first one's type; the columns of a UNION
// must be of one type family; TO_NUMBER reads a text by its format model.
TEST_F(OracleServedShapesTest, ValuesConvertAsOracleConvertsThem) {
    struct Case {
        const char* statement;
        const char* answer; // nullptr where Oracle fails
        LONG native;
    };
    const Case kCases[] = {
        {"SELECT GREATEST(AMT, '5') FROM P WHERE ID = 1", "10", 0},
        {"SELECT LEAST(AMT, ' 5') FROM P WHERE ID = 1", "5", 0},
        {"SELECT COUNT(*) FROM P WHERE GREATEST(AMT, '5') = 10", "1", 0},
        {"SELECT GREATEST('10', 9) FROM DUAL", "9", 0}, // compared as texts
        {"SELECT LEAST('10', 9) FROM DUAL", "10", 0},
        {"SELECT GREATEST(AMT, 'x') FROM P WHERE ID = 1", nullptr, 1722},
        {"SELECT GREATEST(DT, 5) FROM P WHERE ID = 1", nullptr, 932},
        // NVL converts its second argument to the first's type; COALESCE and CASE take values
        // of one type family only.
        {"SELECT NVL((SELECT AMT FROM P WHERE ID = 9), '7') + 1 FROM DUAL", "8", 0},
        {"SELECT NVL((SELECT AMT FROM P WHERE ID = 9), 'x') FROM DUAL", nullptr, 1722},
        {"SELECT COALESCE((SELECT AMT FROM P WHERE ID = 9), NULL, 3) FROM DUAL", "3", 0},
        {"SELECT COALESCE((SELECT AMT FROM P WHERE ID = 9), '7') FROM DUAL", nullptr, 932},
        {"SELECT CASE WHEN ID = 1 THEN 'a' ELSE 2 END FROM P WHERE ID = 1", nullptr, 932},
        {"SELECT CASE V WHEN 'abc' THEN 1 END FROM P WHERE ID = 1", "1", 0},
        {"SELECT CASE V WHEN 7 THEN 1 END FROM P WHERE ID = 1", nullptr, 932},
        {"SELECT COUNT(*) FROM (SELECT ID FROM P UNION SELECT NULL FROM DUAL) d", "5", 0},
        {"SELECT COUNT(*) FROM (SELECT ID FROM P UNION SELECT V FROM P) d", nullptr, 1790},
        {"SELECT 1, 'a' FROM DUAL UNION SELECT 2, 1 FROM DUAL", nullptr, 1790},
        {"SELECT TO_NUMBER('1,234.50', '9,999.99') FROM DUAL", "1234.5", 0},
        {"SELECT TO_NUMBER(' 1,000 ', 'FM9G999D99') FROM DUAL", "1000", 0},
        {"SELECT TO_NUMBER('$12.5', '$99.99') FROM DUAL", "12.5", 0},
        {"SELECT TO_NUMBER('-12', 'S99') + TO_NUMBER('3-', '9S') FROM DUAL", "-15", 0},
        {"SELECT TO_NUMBER('123', '99') FROM DUAL", nullptr, 1722},
        {"SELECT TO_NUMBER('1234', '9,999') FROM DUAL", nullptr, 1722},
        {"SELECT TO_NUMBER('1.234', '9.99') FROM DUAL", nullptr, 1722},
        {"SELECT TO_NUMBER('12', '9,,.') FROM DUAL", nullptr, 1481},
        // A DATE converts to a text in the session's date format, DD-MON-RR: in ||, LIKE, CAST
        // and TO_NUMBER (which then finds no number).
        {"SELECT DT || '/' || ID FROM P WHERE ID = 2", "30-SEP-23/2", 0},
        {"SELECT 'd' || DT FROM P WHERE ID = 5", "d", 0},
        {"SELECT DT || DT FROM P WHERE ID = 1", "01-JAN-0001-JAN-00", 0},
        {"SELECT COUNT(*) FROM P WHERE DT LIKE '%-SEP-23'", "1", 0},
        {"SELECT COUNT(*) FROM P WHERE DT NOT LIKE '01-%'", "2", 0},
        {"SELECT CAST(DT AS VARCHAR2(10)) FROM P WHERE ID = 3", "05-OCT-23", 0},
        {"SELECT CAST(DT AS CHAR(10)) || '|' FROM P WHERE ID = 3", "05-OCT-23 |", 0},
        {"SELECT CAST(DT AS VARCHAR2(5)) FROM P WHERE ID = 3", nullptr, 25137},
        {"SELECT TO_NUMBER(DT) FROM P WHERE ID = 1", nullptr, 1722},
        {"SELECT NVL(TO_NUMBER(DT), -1) FROM P WHERE ID = 5", "-1", 0},
        // A text beside a DATE in + and - converts to a number of days.
        {"SELECT COUNT(*) FROM P WHERE DT + '1' = DATE '2023-10-01'", "1", 0},
        {"SELECT COUNT(*) FROM P WHERE '1.5' + DT > DATE '2023-10-06'", "1", 0},
        {"SELECT COUNT(*) FROM P WHERE DT - ' 2 ' = DATE '2023-10-03'", "1", 0},
        {"SELECT DT + 'x' FROM P WHERE ID = 1", nullptr, 1722},
        {"SELECT '1' - DT FROM P WHERE ID = 1", nullptr, 932},
        // TO_DATE reads a number as its text; a sign negates a text as its number.
        {"SELECT TO_CHAR(TO_DATE(20231001, 'YYYYMMDD'), 'YYYY-MM-DD') FROM DUAL", "2023-10-01", 0},
        {"SELECT COUNT(*) FROM P WHERE DT = TO_DATE(AMT * 0 + 20230930, 'YYYYMMDD')", "1", 0},
        {"SELECT -'5' FROM DUAL", "-5", 0},
        {"SELECT - ' 2.5' * 2 FROM DUAL", "-5", 0},
        {"SELECT -V FROM P WHERE ID = 1", nullptr, 1722},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        if (c.answer) {
            EXPECT_EQ(First(c.statement), c.answer);
            continue;
        }
        const Failure failure = FailureOf([&] { First(c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
    }
    // A format model of elements not served is refused, never read another way.
    const Failure refused = FailureOf([&] { First("SELECT TO_NUMBER('1F', 'XX') FROM DUAL"); });
    EXPECT_NE(refused.description.find("not served by this personality"), std::string::npos)
        << refused.description;
    for (const char* statement :
         {"DELETE FROM P WHERE GREATEST(AMT, V) = 10",
          "DELETE FROM P WHERE NVL(DT, V) > DATE '2000-01-01'",
          "DELETE FROM P WHERE ID IN (SELECT ID FROM P UNION SELECT V FROM P)",
          "DELETE FROM P WHERE ID = TO_NUMBER(V, '9,999')"}) {
        SCOPED_TRACE(statement);
        FailureOf([&] { Run(m_connection, statement); });
        EXPECT_EQ(First("SELECT COUNT(*) FROM P"), "4");
    }
}

} // namespace
