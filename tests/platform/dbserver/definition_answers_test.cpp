// What each server answers to the definitions it refuses, the statements it takes and the
// transaction statements, on each personality: a table per server of the statement, the server's
// native error number (0: it takes the statement) and a part of the server's text.
#include "platform/ado/ado_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace adotest;

// "A = 1 OR A = 2 ... OR A = terms".
std::string OrChain(int terms) {
    std::string condition;
    for (int i = 1; i <= terms; ++i)
        condition += (i > 1 ? " OR A = " : "A = ") + std::to_string(i);
    return condition;
}

struct Case {
    std::string statement;
    LONG native;      // 0 when the server takes the statement
    std::string text; // a part of the server's message
};

class DefinitionAnswersTest : public testing::TestWithParam<bool> {
protected:
    DefinitionAnswersTest() : m_database(GetParam()) {}

    void SetUp() override { m_connection = Open(m_database.ConnectString()); }

    void Run(const std::string& statement) { Run(m_connection, statement); }
    static void Run(_ConnectionPtr& connection, const std::string& statement) {
        connection->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.statement.substr(0, 100));
            const Failure failure = FailureOf([&] { Run(c.statement); });
            EXPECT_EQ(failure.native, c.native) << failure.description;
            EXPECT_NE(failure.description.find(c.text), std::string::npos) << failure.description;
        }
    }

    testsupport::TestDatabase m_database;
    _ConnectionPtr m_connection;
};

TEST_P(DefinitionAnswersTest, DefinitionsAndStatementsGetTheServersAnswers) {
    const std::string kNoFailure = "(no failure)";
    const std::vector<Case> kMSSql = {
        // Names: 128 characters at most.
        {"CREATE TABLE T1 (" + Name(128) + " int)", 0, kNoFailure},
        {"CREATE TABLE T2 (" + Name(129) + " int)", 103,
         "The identifier that starts with '" + Name(128) + "' is too long. Maximum length is 128."},
        {"SELECT 1 AS [" + Name(129) + "]", 103, "Maximum length is 128."},
        {"CREATE TABLE [] (A int)", 1038, "An object or column name is missing or empty."},
        {"SELECT 1 AS \"\"", 1038, "An object or column name is missing or empty."},
        // Sizes, precisions and scales of column types, and rows of fixed-length columns.
        {"CREATE TABLE T3 (A varchar(8000), B nvarchar(4000), C char(8000))", 0, kNoFailure},
        {"CREATE TABLE T4 (A varchar(8001))", 131,
         "The size (8001) given to the column 'A' exceeds the maximum allowed for any data type "
         "(8000)."},
        {"CREATE TABLE T4 (A nchar(4001))", 131, "maximum allowed for any data type (4000)."},
        {"CREATE TABLE T5 (A char(8000), B char(53))", 0, kNoFailure},
        {"CREATE TABLE T6 (A char(8000), B char(54))", 1701,
         "Creating or altering table 'T6' failed because the minimum row size would be 8061, "
         "including 7 bytes of internal overhead. This exceeds the maximum allowable table row "
         "size of 8060 bytes."},
        {"CREATE TABLE T6 (A nchar(4000), B datetime, C decimal(38, 2), D bigint, E bigint, "
         "F bigint, G bigint, H bit, I bit)",
         1701, "the minimum row size would be 8066, including 8 bytes of internal overhead."},
        {"CREATE TABLE T7 (A decimal(38, 38), B numeric(5, 5))", 0, kNoFailure},
        {"CREATE TABLE T8 (A decimal(39))", 2750,
         "Column or parameter #1: Specified column precision 39 is greater than the maximum "
         "precision of 38."},
        {"CREATE TABLE T8 (A int, B numeric(5, 6))", 183,
         "The scale (6) for column 'B' must be within the range 0 to 5."},
        // A column named twice; transaction statements without a transaction.
        {"INSERT INTO T3 (A, B, a) VALUES ('x', 'y', 'z')", 264,
         "Column name 'a' appears more than once in the result column list."},
        {"COMMIT", 3902, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."},
        {"COMMIT TRANSACTION", 3902, "no corresponding BEGIN TRANSACTION."},
        {"ROLLBACK", 3903,
         "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."},
        {"ROLLBACK TRAN", 3903, "no corresponding BEGIN TRANSACTION."},
    };
    const std::vector<Case> kOracle = {
        // Lengths of text types, precisions of NUMBER.
        {"CREATE TABLE T1 (A VARCHAR2(4000), B CHAR(2000), C NUMBER(38), D NUMBER(5, 7))", 0,
         kNoFailure},
        {"CREATE TABLE T2 (A VARCHAR2(4001))", 910,
         "ORA-00910: specified length too long for its datatype"},
        {"CREATE TABLE T2 (A CHAR(2001))", 910, "ORA-00910"},
        {"CREATE TABLE T2 (A NUMBER(39))", 1727,
         "ORA-01727: numeric precision specifier is out of range (1 to 38)"},
        // Numbers below 1e126, literal or computed into a column.
        {"CREATE TABLE T3 (N NUMBER, F FLOAT)", 0, kNoFailure},
        {"INSERT INTO T3 (N, F) VALUES (9.99e125, -9.99e125)", 0, kNoFailure},
        {"INSERT INTO T3 (N) VALUES (1e126)", 1426, "ORA-01426: numeric overflow"},
        {"INSERT INTO T3 (N) VALUES (1" + std::string(126, '0') + ")", 1426, "ORA-01426"},
        {"UPDATE T3 SET N = N * 10", 1426, "ORA-01426: numeric overflow"},
        {"UPDATE T3 SET F = F * 10", 1426, "ORA-01426: numeric overflow"},
        // A column named twice, table names, text literals.
        {"INSERT INTO T1 (A, B, a) VALUES ('x', 'y', 'z')", 957,
         "ORA-00957: duplicate column name"},
        {"CREATE TABLE T4 (A NUMBER, B NUMBER, a NUMBER)", 957, "ORA-00957: duplicate column name"},
        {"CREATE TABLE sqlite_t (A NUMBER)", 903, "ORA-00903: invalid table name"},
        {"INSERT INTO T1 (A) VALUES ('" + std::string(4000, 'x') + "')", 0, kNoFailure},
        {"INSERT INTO T1 (A) VALUES ('" + std::string(3999, 'x') + "''')", 0, kNoFailure},
        {"INSERT INTO T1 (A) VALUES ('" + std::string(4001, 'x') + "')", 1704,
         "ORA-01704: string literal too long"},
        {"SELECT LENGTH('" + std::string(4001, 'x') + "') FROM DUAL", 1704, "ORA-01704"},
        // Oracle takes COMMIT and ROLLBACK without a transaction.
        {"COMMIT", 0, kNoFailure},
        {"ROLLBACK WORK", 0, kNoFailure},
    };
    Check(GetParam() ? kOracle : kMSSql);
}

TEST_P(DefinitionAnswersTest, AThousandAlternativesFindTheirRows) {
    Run(GetParam() ? "CREATE TABLE ORS (A NUMBER(10))" : "CREATE TABLE ORS (A int)");
    for (const int a : {1, 500, 1000, 1001})
        Run("INSERT INTO ORS (A) VALUES (" + std::to_string(a) + ")");
    EXPECT_EQ(Single(m_connection, "SELECT count(*) FROM ORS WHERE " + OrChain(1000)), "3");
    EXPECT_EQ(Single(m_connection, "SELECT count(*) FROM ORS WHERE A > 1 AND (" + OrChain(1000) +
                                       ") AND A < 1000"),
              "1");
    EXPECT_EQ(Single(m_connection, "SELECT count(*) FROM ORS WHERE NOT (" + OrChain(1000) + ")"),
              "1");
    EXPECT_EQ(Single(m_connection, "SELECT count(*) FROM ORS WHERE " + OrChain(5000)), "4");
    Run("UPDATE ORS SET A = A + 1 WHERE " + OrChain(1000) + " OR A IS NULL");
    EXPECT_EQ(Single(m_connection, "SELECT sum(A) FROM ORS"), "2505");
}

INSTANTIATE_TEST_SUITE_P(Personalities, DefinitionAnswersTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

// T-SQL's own statements: nested transactions count as @@TRANCOUNT does, DATEADD.
class MSSqlStatementAnswersTest : public DefinitionAnswersTest {};

TEST_P(MSSqlStatementAnswersTest, TransactionsNestAsTheServerCountsThem) {
    _ConnectionPtr other = Open(m_database.ConnectString());
    Run("CREATE TABLE TR (A int)");
    auto rows = [&] { return Single(other, "SELECT count(*) FROM TR"); };
    Run("BEGIN TRANSACTION");
    Run("BEGIN TRAN inner_one");
    Run("INSERT INTO TR (A) VALUES (1)");
    Run("COMMIT TRAN inner_one"); // only counts down
    EXPECT_EQ(rows(), "0");
    Run("COMMIT");
    EXPECT_EQ(rows(), "1");
    // ROLLBACK undoes every level.
    Run("BEGIN TRAN");
    Run("INSERT INTO TR (A) VALUES (2)");
    Run("BEGIN TRAN");
    Run("INSERT INTO TR (A) VALUES (3)");
    Run("ROLLBACK");
    EXPECT_EQ(FailureOf([&] { Run("COMMIT"); }).native, 3902);
    EXPECT_EQ(Single(m_connection, "SELECT count(*) FROM TR"), "1");
    // The client's BeginTrans and a statement's COMMIT are levels of one count.
    m_connection->BeginTrans();
    Run("INSERT INTO TR (A) VALUES (4)");
    Run("BEGIN TRAN");
    Run("COMMIT");
    EXPECT_EQ(rows(), "1");
    Run("COMMIT");
    EXPECT_EQ(rows(), "2");
    // A transaction statement beside others in one text is this system's limit.
    const Failure mixed = FailureOf([&] { Run("BEGIN TRAN; INSERT INTO TR (A) VALUES (5)"); });
    EXPECT_NE(mixed.description.find("cannot handle"), std::string::npos) << mixed.description;
    EXPECT_EQ(rows(), "2");
}

TEST_P(MSSqlStatementAnswersTest, DateAddAddsTheServersDateparts) {
    struct Answer {
        const char* statement;
        const char* answer; // the value, or the native number of the server's error
    };
    const Answer kAnswers[] = {
        {"SELECT DATEADD(year, 1, '2024-02-29')", "2025-02-28 00:00:00"},
        {"SELECT DATEADD(yy, -2, '2024-05-17 10:20:30')", "2022-05-17 10:20:30"},
        {"SELECT DATEADD(month, 1, '2024-01-31 08:00')", "2024-02-29 08:00:00"},
        {"SELECT DATEADD(quarter, 1, '2024-11-30')", "2025-02-28 00:00:00"},
        {"SELECT DATEADD(day, -1, '2024-03-01')", "2024-02-29 00:00:00"},
        {"SELECT DATEADD(wk, 1, '2024-12-28')", "2025-01-04 00:00:00"},
        {"SELECT DATEADD(hh, 25, '2024-05-17')", "2024-05-18 01:00:00"},
        {"SELECT DATEADD(mi, 1.9, '2024-05-17')", "2024-05-17 00:01:00"},
        {"SELECT DATEADD(ms, 5, '2024-05-17')", "2024-05-17 00:00:00.005"},
        {"SELECT DATEADD(year, 1, NULL)", "(null)"},
        {"SELECT CASE WHEN DATEADD(day, 1, GETDATE()) > GETDATE() THEN 1 ELSE 0 END", "1"},
        {"SELECT DATEADD(year, 1, '9999-06-01')", "517"},
        {"SELECT DATEADD(day, -1, '1753-01-01')", "517"},
        {"SELECT DATEADD(eon, 1, '2024-05-17')", "155"},
        {"SELECT DATEADD(day, 1, 'abc')", "241"},
    };
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.statement);
        std::string answer;
        const Failure failure = FailureOf([&] { answer = Single(m_connection, a.statement); });
        EXPECT_EQ(failure.native == 0 ? answer : std::to_string(failure.native), a.answer)
            << failure.description;
    }
}

INSTANTIATE_TEST_SUITE_P(MSSql, MSSqlStatementAnswersTest, testing::Values(false));

} // namespace
