// Oracle SQL that users write against the Oracle personality: conversion and text functions,
// ADD_MONTHS, DATE literals and sequences, each with the answer that the Oracle server gives, and
// the statements Oracle refuses.
#include "oracle_test_support.h"

namespace {

using namespace oracletest;

// Each test gets its own new database from OracleTest and one connection to it; the tests that
// need a second session open another with Connect() themselves.
class OracleStatementsTest : public OracleTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it creates the database and fills m_setup, from which
        // Connect() builds its connect string.
        OracleTest::SetUp();
        m_connection = Connect();
    }

    // As a member of the derived class it is destroyed before the base's m_dir, so this hold on
    // the connection is given up before the object of the database's temporary folder goes.
    _ConnectionPtr m_connection;
};

TEST_F(OracleStatementsTest, FunctionsGiveTheServersValues) {
    struct Case {
        const char* expression;
        const char* answer;
    };
    // A number format gives a fixed width, one place for the sign plus one for each format
    // character: '999.99' makes 12.5 seven characters wide, with two leading spaces, and FM takes
    // the padding away. A number too large for its format gives only '#', four of them for '999'.
    // A negative start makes INSTR search backwards: in 'CORPORATE FLOOR' the text 'OR' stands at
    // 2, 5 and 14, so from -3, which is position 13, the second hit is 2. ADD_MONTHS keeps a
    // month's last day last: 2023-02-28 plus one month is 2023-03-31.
    const Case kCases[] = {
        {"TO_CHAR(42)", "42"},
        {"TO_CHAR(0.5)", ".5"},
        {"TO_CHAR(-1.25)", "-1.25"},
        {"TO_CHAR(12.5, '999.99')", "  12.50"},
        {"TO_CHAR(-12.5, '9990.9')", "  -12.5"},
        {"TO_CHAR(0.5, '990.99')", "   0.50"},
        {"TO_CHAR(7, '000')", " 007"},
        {"TO_CHAR(1234567, '9,999,999')", " 1,234,567"},
        {"TO_CHAR(12.5, 'FM999.99')", "12.5"},
        {"TO_CHAR(12345, '999')", "####"},
        {"TO_CHAR(DATE '2024-03-05', 'YYYY-MM-DD HH24:MI:SS')", "2024-03-05 00:00:00"},
        {"TO_CHAR(TO_DATE('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), 'DD.MM.YY HH12:MI "
         "PM')",
         "05.03.24 02:07 PM"},
        {"TO_CHAR(DATE '2024-03-05', 'Dy DD Mon YYYY')", "Tue 05 Mar 2024"},
        {"TO_CHAR(DATE '2024-03-05', 'FMMonth DD')", "March 5"},
        {"TO_CHAR(DATE '2024-03-05')", "05-MAR-24"},
        {"TO_NUMBER('  -12.50 ')", "-12.5"},
        {"TO_NUMBER('1,234.5', '9,999.9')", "1234.5"},
        {"TO_NUMBER('17') + 1", "18"},
        {"DECODE(2, 1, 'one', 2, 'two', 'many')", "two"},
        {"DECODE(3, 1, 'one', 2, 'two', 'many')", "many"},
        {"DECODE(3, 1, 'one')", "(null)"},
        {"DECODE(NULL, 1, 'one', NULL, 'none')", "none"},
        {"DECODE('b', 'a', 1, 'B', 2, 'b', 3)", "3"},
        {"DECODE('2', 1, 'one', 2, 'two')", "two"},
        {"LPAD('7', 3, '0')", "007"},
        {"LPAD('abc', 7, 'xy')", "xyxyabc"},
        {"LPAD('abcdef', 3)", "abc"},
        {"LPAD('ab', 4)", "  ab"},
        {"NVL(LPAD('ab', 0), 'null')", "null"},
        {"INSTR('CORPORATE FLOOR', 'OR')", "2"},
        {"INSTR('CORPORATE FLOOR', 'OR', 3)", "5"},
        {"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
        {"INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
        {"INSTR('CORPORATE FLOOR', 'OR', 1, 4)", "0"},
        {"INSTR('aaa', 'aa', 1, 2)", "2"},
        {"TO_CHAR(ADD_MONTHS(DATE '2024-01-31', 1), 'YYYY-MM-DD')", "2024-02-29"},
        {"TO_CHAR(ADD_MONTHS(DATE '2024-02-29', 12), 'YYYY-MM-DD')", "2025-02-28"},
        {"TO_CHAR(ADD_MONTHS(DATE '2023-02-28', 1), 'YYYY-MM-DD')", "2023-03-31"},
        {"TO_CHAR(ADD_MONTHS(DATE '2024-03-15', -15), 'YYYY-MM-DD')", "2022-12-15"},
        {"DATE '2024-03-05' - DATE '2024-03-01'", "4"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expression);
        // The answers are compared as text, so they hold the exact spelling, such as ".5" without
        // a leading zero for 0.5.
        EXPECT_EQ(Single(m_connection, std::string("SELECT ") + c.expression + " FROM DUAL"),
                  c.answer);
    }
}

// The expected numbers follow from the order of the calls: ORDER_SEQ gives 10 and 15 to the two
// inserts and 20 to the query after them, so a NEXTVAL added in between shifts the later values.
TEST_F(OracleStatementsTest, SequencesHandOutTheirNumbers) {
    Run(m_connection, "CREATE SEQUENCE ORDER_SEQ START WITH 10 INCREMENT BY 5 NOCACHE");
    // Without START WITH and INCREMENT BY a sequence begins at 1 and goes up by 1, which the two
    // queries below read as 1 and 2. It is made in lower case and asked for in upper case.
    Run(m_connection, "CREATE SEQUENCE plain_seq");
    Run(m_connection, "CREATE TABLE ORDERS (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(10))");
    Run(m_connection, "INSERT INTO ORDERS VALUES (ORDER_SEQ.NEXTVAL, 'a')");
    Run(m_connection, "INSERT INTO ORDERS VALUES (order_seq.nextval, 'b')");
    EXPECT_EQ(Column(m_connection, "SELECT ID FROM ORDERS ORDER BY ID"),
              (std::vector<std::string>{"10", "15"}));
    EXPECT_EQ(Single(m_connection, "SELECT ORDER_SEQ.NEXTVAL FROM DUAL"), "20");
    EXPECT_EQ(Single(m_connection, "SELECT PLAIN_SEQ.NEXTVAL FROM DUAL"), "1");
    EXPECT_EQ(Single(m_connection, "SELECT PLAIN_SEQ.NEXTVAL FROM DUAL"), "2");
    // Native error 955 means that the name is in use already. Sequences and tables share one set
    // of names, so the table ORDERS blocks a sequence of that name too.
    EXPECT_EQ(FailureOf([&] { Run(m_connection, "CREATE SEQUENCE ORDER_SEQ"); }).native, 955);
    EXPECT_EQ(FailureOf([&] { Run(m_connection, "CREATE SEQUENCE ORDERS"); }).native, 955);
    Run(m_connection, "DROP SEQUENCE ORDER_SEQ");
    // 2289 is the error for a sequence that does not exist; a dropped one and one never made give
    // the same answer.
    EXPECT_EQ(FailureOf([&] { Single(m_connection, "SELECT ORDER_SEQ.NEXTVAL FROM DUAL"); }).native,
              2289);
    EXPECT_EQ(FailureOf([&] { Run(m_connection, "DROP SEQUENCE ORDER_SEQ"); }).native, 2289);
    EXPECT_EQ(FailureOf([&] { Single(m_connection, "SELECT NO_SEQ.NEXTVAL FROM DUAL"); }).native,
              2289);
}

// CURRVAL is the number the session's last NEXTVAL of the sequence gave, in that session only.
TEST_F(OracleStatementsTest, CurrvalIsTheSessionsLastNextval) {
    Run(m_connection, "CREATE SEQUENCE S START WITH 10 INCREMENT BY 5");
    _ConnectionPtr other = Connect();
    // A session that has not called NEXTVAL yet has no CURRVAL, which is error 8002 although the
    // sequence exists.
    EXPECT_EQ(FailureOf([&] { Column(m_connection, "SELECT S.CURRVAL FROM DUAL"); }).native, 8002);
    EXPECT_EQ(Column(m_connection, "SELECT S.NEXTVAL FROM DUAL"), std::vector<std::string>{"10"});
    // Both sessions draw from one sequence, so the other gets 15 after 10, while each CURRVAL
    // below still reads its own session's number.
    EXPECT_EQ(Column(other, "SELECT s.nextval FROM DUAL"), std::vector<std::string>{"15"});
    EXPECT_EQ(Column(m_connection, "SELECT s.currval FROM DUAL"), std::vector<std::string>{"10"});
    EXPECT_EQ(Column(other, "SELECT S.CURRVAL FROM DUAL"), std::vector<std::string>{"15"});
    Run(m_connection, "CREATE TABLE Q (ID NUMBER(10), N NUMBER(10))");
    // NEXTVAL and CURRVAL in the same row give the same number: the third draw is 20, so the row
    // reads 20:20 and not 20:10.
    Run(m_connection, "INSERT INTO Q VALUES (S.NEXTVAL, S.CURRVAL)");
    EXPECT_EQ(Column(m_connection, "SELECT ID || ':' || N FROM Q"),
              std::vector<std::string>{"20:20"});
    Run(m_connection, "DROP SEQUENCE S");
    EXPECT_EQ(FailureOf([&] { Column(m_connection, "SELECT S.CURRVAL FROM DUAL"); }).native, 2289);
    // The new S has the old name but nothing of the session's former state: CURRVAL fails with
    // 8002 until NEXTVAL is called, whereas the dropped one gave 2289.
    Run(m_connection, "CREATE SEQUENCE S");
    EXPECT_EQ(FailureOf([&] { Column(m_connection, "SELECT S.CURRVAL FROM DUAL"); }).native, 8002);
    EXPECT_EQ(FailureOf([&] { Column(m_connection, "SELECT NONE.CURRVAL FROM DUAL"); }).native,
              2289);
}

// A number handed out is gone for good: a rollback does not give it back, in any session; a
// sequence made anew starts at its start again.
TEST_F(OracleStatementsTest, RolledBackSequenceNumbersAreNotHandedOutAgain) {
    Run(m_connection, "CREATE SEQUENCE S_SEQ");
    Run(m_connection, "CREATE TABLE SN (ID NUMBER(10) PRIMARY KEY)");
    _ConnectionPtr other = Connect();
    // The two inserts use up 1 and 2, and the rollback removes only their rows.
    m_connection->BeginTrans();
    Run(m_connection, "INSERT INTO SN VALUES (S_SEQ.NEXTVAL)");
    Run(m_connection, "INSERT INTO SN VALUES (S_SEQ.NEXTVAL)");
    m_connection->RollbackTrans();
    Run(other, "INSERT INTO SN VALUES (S_SEQ.NEXTVAL)");
    m_connection->BeginTrans();
    // The other session took 3, so this draw is 4. It is used up as well although its transaction
    // is rolled back, which leaves 5 for the insert below.
    EXPECT_EQ(Single(m_connection, "SELECT S_SEQ.NEXTVAL FROM DUAL"), "4");
    m_connection->RollbackTrans();
    Run(m_connection, "INSERT INTO SN VALUES (S_SEQ.NEXTVAL)");
    EXPECT_EQ(Column(other, "SELECT ID FROM SN ORDER BY ID"), (std::vector<std::string>{"3", "5"}));
    Run(m_connection, "DROP SEQUENCE S_SEQ");
    Run(m_connection, "CREATE SEQUENCE S_SEQ START WITH 7");
    EXPECT_EQ(Single(other, "SELECT S_SEQ.NEXTVAL FROM DUAL"), "7");
}

// Each refusal leaves the table as it was.
TEST_F(OracleStatementsTest, WhatOracleRefusesIsRefusedWithNothingChanged) {
    // The row inserted next matters to the ALTER TABLE case: adding a NOT NULL column without a
    // default is refused with 1758 because the table is not empty.
    Run(m_connection, "CREATE TABLE R (ID NUMBER(5), N NUMBER)");
    Run(m_connection, "INSERT INTO R VALUES (1, 10)");
    struct Case {
        const char* statement;
        LONG native;
    };
    // Two statements in one text fail with 911, an invalid character, so not even the first may
    // take effect. DECODE compares in the type of its first search value: 'x' against 1 has to
    // become a number and fails with 1722.
    const Case kCases[] = {
        {"ALTER TABLE R ADD M NUMBER NOT NULL", 1758},
        {"INSERT INTO R VALUES (2, 20); INSERT INTO R VALUES (3, 30)", 911},
        {"UPDATE R SET N = 0; DELETE FROM R", 911},
        {"SELECT TO_NUMBER('12x') FROM DUAL", 1722},
        {"SELECT DECODE(1, 2) FROM DUAL", 938},
        {"SELECT DECODE('x', 1, 'one') FROM DUAL", 1722},
        {"SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", 1428},
        {"SELECT DATE '2024-02-30' FROM DUAL", 1839},
        {"SELECT DATE '2024/02/03' FROM DUAL", 1861},
        {"SELECT TO_CHAR(1, 'X9') FROM DUAL", 1481},
        {"SELECT TO_CHAR(SYSDATE, 'QQ') FROM DUAL", 1821},
        {"CREATE SEQUENCE S0 INCREMENT BY 0", 4002},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        // Column runs the changing statements as well as the queries and reads the rows to the
        // end, so an error raised while fetching is caught too.
        const Failure failure = FailureOf([&] { Column(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        EXPECT_EQ(Column(m_connection, "SELECT ID || ':' || N FROM R"),
                  std::vector<std::string>{"1:10"});
    }
}

// A key column holds no NULL and gets no key it was not given, whether it says NOT NULL or not.
TEST_F(OracleStatementsTest, KeyColumnsRefuseNull) {
    Run(m_connection, "CREATE TABLE K1 (ID NUMBER(10) PRIMARY KEY, N NUMBER)");
    // In SQLite a column declared INTEGER PRIMARY KEY makes up a number when it is given NULL, so
    // K2 covers the case where a key could appear unasked.
    Run(m_connection, "CREATE TABLE K2 (ID INTEGER PRIMARY KEY, N NUMBER)");
    Run(m_connection, "CREATE TABLE K3 (A NUMBER(5), B VARCHAR2(5), N NUMBER, CONSTRAINT PK_K3 "
                      "PRIMARY KEY (A, B))");
    Run(m_connection, "INSERT INTO K2 VALUES (7, 1)");
    // The key is left out, given as NULL or given as '', which Oracle takes as NULL; for K3 one
    // missing part of the two-column key is enough.
    for (const char* statement :
         {"INSERT INTO K1 (N) VALUES (1)", "INSERT INTO K1 VALUES (NULL, 1)",
          "INSERT INTO K2 (N) VALUES (1)", "INSERT INTO K2 VALUES ('', 2)",
          "INSERT INTO K3 (A, N) VALUES (1, 1)", "INSERT INTO K3 (B, N) VALUES ('b', 1)"}) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(FailureOf([&] { Run(m_connection, statement); }).native, 1400);
    }
    // K2 still shows 7, its only key; a made-up key would have been above it, starting with 8.
    EXPECT_EQ(Single(m_connection,
                     "SELECT (SELECT count(*) FROM K1) || ':' || (SELECT "
                     "MAX(ID) FROM K2) || ':' || (SELECT count(*) FROM K3) FROM DUAL"),
              "0:7:0");
}

} // namespace
