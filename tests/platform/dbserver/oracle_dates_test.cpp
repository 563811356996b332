// Oracle's dates in the personality: from 4712 BC to 9999-12-31, the Julian calendar before
// 15 October 1582, and the errors Oracle gives for a date beyond them or a text that is no date.
#include "oracle_test_support.h"

namespace {

using namespace oracletest;

// Gives each test an open connection and a table D with one row, ID 1 at 2024-05-17. The tests
// count on exactly this row.
class OracleDatesTest : public OracleTest {
protected:
    // The base set-up has to run first, because Connect uses the database that it prepares.
    void SetUp() override {
        OracleTest::SetUp();
        m_connection = Connect();
        Run(m_connection, "CREATE TABLE D (ID NUMBER(10), AT DATE)");
        Run(m_connection, "INSERT INTO D VALUES (1, TO_DATE('2024-05-17', 'YYYY-MM-DD'))");
    }

    _ConnectionPtr m_connection;
};

TEST_F(OracleDatesTest, DatesReachFrom4712BCTo9999) {
    struct Case {
        const char* expression;
        const char* answer;
    };
    // The day before 0001-01-01 lies in the year -1, as there is no year 0. From 1 to 20 October
    // 1582 the calendar shows 19 days, but the ten from the 5th to the 14th do not exist, so the
    // difference is 9. The year 1500 has a 29 February because the Julian calendar makes each
    // fourth year a leap year.
    const Case kCases[] = {
        {"TO_DATE('1752-12-31', 'YYYY-MM-DD')", "1752-12-31 00:00:00"},
        {"TO_DATE('17000601', 'YYYYMMDD')", "1700-06-01 00:00:00"},
        {"TO_DATE('9999-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS')", "9999-12-31 23:59:59"},
        {"TO_DATE('-4712-01-01', 'SYYYY-MM-DD')", "-4712-01-01 00:00:00"},
        {"TO_DATE('0001-01-01', 'YYYY-MM-DD') - 1", "-0001-12-31 00:00:00"}, // no year 0
        // The Julian calendar before the Gregorian: its leap years, and no 5 to 14 October 1582.
        {"TO_DATE('1500-02-29', 'YYYY-MM-DD')", "1500-02-29 00:00:00"},
        {"TO_DATE('1582-10-15', 'YYYY-MM-DD') - 1", "1582-10-04 00:00:00"},
        {"TO_DATE('1582-10-20', 'YYYY-MM-DD') - TO_DATE('1582-10-01', 'YYYY-MM-DD')", "9"},
        {"TRUNC(TO_DATE('1700-06-15 10:20:30', 'YYYY-MM-DD HH24:MI:SS'), 'MM')",
         "1700-06-01 00:00:00"},
        {"TO_DATE('1700-06-01 12:00:00') + 0.5", "1700-06-02 00:00:00"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Single(m_connection, std::string("SELECT ") + c.expression + " FROM DUAL"),
                  c.answer);
    }
    // A DATE column takes them, written as the Oracle dialect writes a date.
    Run(m_connection, "INSERT INTO D VALUES (2, TO_DATE('17000601', 'YYYYMMDD'))");
    // This date is plain text without TO_DATE; the column must recognise it and store a date,
    // since TO_CHAR formats it below.
    Run(m_connection, "INSERT INTO D VALUES (3, '1752-12-31 00:00:00')");
    Run(m_connection, "UPDATE D SET AT = AT - 1 WHERE ID = 1");
    EXPECT_EQ(Column(m_connection,
                     "SELECT ID || ' ' || TO_CHAR(AT, 'YYYY-MM-DD HH24:MI:SS') FROM D ORDER BY ID"),
              (std::vector<std::string>{"1 2024-05-16 00:00:00", "2 1700-06-01 00:00:00",
                                        "3 1752-12-31 00:00:00"}));
}

TEST_F(OracleDatesTest, DatesOracleDoesNotHaveAreRefused) {
    struct Case {
        const char* statement;
        LONG native;
    };
    // A year outside the range, or the year 0, gives 1841. A day that its month lacks gives 1839,
    // which includes 10 October 1582, while day 32, which no month has, gives 1847. Text that does
    // not start as a date gives 1858, and '12abc', which starts with digits, gives 1861. Adding
    // 3000000 days moves 2024 on by more than 8200 years, past 9999.
    const Case kCases[] = {
        {"SELECT TO_DATE('9999-12-31', 'YYYY-MM-DD') + 1 FROM DUAL", 1841},
        {"SELECT TO_DATE('-4712-01-01', 'SYYYY-MM-DD') - 1 FROM DUAL", 1841},
        {"SELECT TO_DATE('0000-01-01', 'YYYY-MM-DD') FROM DUAL", 1841},
        {"SELECT TO_DATE('-4713-12-31', 'SYYYY-MM-DD') FROM DUAL", 1841},
        {"SELECT TO_DATE('2023-02-29', 'YYYY-MM-DD') FROM DUAL", 1839},
        {"SELECT TO_DATE('30.02.2024', 'DD.MM.YYYY') FROM DUAL", 1839},
        {"SELECT TO_DATE('1582-10-10', 'YYYY-MM-DD') FROM DUAL", 1839},
        {"SELECT TO_DATE('32.01.2024', 'DD.MM.YYYY') FROM DUAL", 1847},
        {"SELECT TO_DATE('abc', 'YYYY-MM-DD') FROM DUAL", 1858},
        // A DATE column refuses what is no date.
        {"INSERT INTO D VALUES (2, 'abc')", 1858},
        {"INSERT INTO D VALUES (2, '12abc')", 1861},
        {"INSERT INTO D VALUES (2, '2024-02-30')", 1839},
        {"INSERT INTO D VALUES (2, '0000-01-01')", 1841},
        {"INSERT INTO D VALUES (2, 17)", 932},
        {"UPDATE D SET AT = 'abc'", 1858},
        {"UPDATE D SET AT = AT + 3000000", 1841},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const Failure failure = FailureOf([&] { Column(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        EXPECT_EQ(failure.description.rfind("ORA-", 0), 0u) << failure.description;
        // Checked after each case: a refused INSERT or UPDATE must leave the one row of the set-up
        // exactly as it was, so that the next case starts from the same table.
        EXPECT_EQ(
            Column(m_connection, "SELECT ID || ' ' || TO_CHAR(AT, 'YYYY-MM-DD HH24:MI:SS') FROM D"),
            (std::vector<std::string>{"1 2024-05-17 00:00:00"}));
    }
}

} // namespace
