/*
 * Sends Transact-SQL text through a server connection and compares what comes back with fixed
 * answers. The fixture registers a test procedure that answers 7, opens a connection, declares the
 * procedure there and creates table T, so each test starts from an empty T. The tests then walk
 * tables of statements: procedure calls written without EXEC, statements that must fail with a
 * given native number, and datetime literals in several spellings.
 */
#include "platform/dbserver/server_procedures.h"
#include "server_test_support.h"
#include "support/test_args_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace servertest;

class MSSqlStatementFunctionsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        testsupport::RegisterTestArgs(7); // test_args answers 7
        m_connection = Open();
        Run(*m_connection, testsupport::kDeclareTestArgs);
        Run(*m_connection, "CREATE TABLE T (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, "
                           "D DATETIME, CODE VARCHAR(20))");
    }

    std::unique_ptr<ServerConnection> m_connection;
};

TEST_F(MSSqlStatementFunctionsTest, ProcedureCallsWithoutExecRunTheProcedure) {
    struct Case {
        const char* text;
        const char* seen;
    };
    // The second text is the arguments the procedure received, joined by "|". An argument left out
    // and one passed as NULL both show as "-".
    const Case kCases[] = {
        {"dbo.test_args 1, 2", "1|2"},
        {"test_args 'a', 3", "a|3"},
        {"[dbo].[test_args] N'x'", "x|-"},
        {"test_args abc, -4", "abc|-4"},
        {"test_args ", "-|-"},
        {"  test_args NULL, 5", "-|5"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The call log is shared between cases, so it is emptied first; otherwise the count of one
        // below would include earlier calls.
        testsupport::TestArgsCalls().clear();
        EXPECT_EQ(Single(*m_connection, c.text), "7");
        ASSERT_EQ(testsupport::TestArgsCalls().size(), 1u);
        EXPECT_EQ(testsupport::TestArgsCalls()[0], c.seen);
    }
}

TEST_F(MSSqlStatementFunctionsTest, RefusedStatementsAnswerTheServersNumbers) {
    struct Case {
        const char* text;
        int native;
    };
    const Case kCases[] = {
        {"INSERT INTO T () VALUES ()", 102},  // an insert without columns
        {"INSERT INTO T () VALUES  ()", 102}, // as the statements are rendered
        {"test_args 1,,2", 102},
        {"dbo.no_such_procedure 1", 2812},
        {"test_args 1, 2, 3", 8144},
        {"other_db.dbo.test_args 1", 2812},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, c.text); }).native(), c.native);
    }
    // A named argument is checked by its error kind, not by a native number as in the table above.
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "test_args @a = 1"); }).kind(),
              ErrorKind::NotSupported);
}

TEST_F(MSSqlStatementFunctionsTest, DatetimeLiteralsMeetTheStoredTimeInAnySpelling) {
    Run(*m_connection, "INSERT INTO T (QELKEY,D,CODE) VALUES  (1,'20090114','20090114')");
    EXPECT_EQ(Single(*m_connection, "SELECT D FROM T"), "2009-01-14 00:00:00");
    EXPECT_EQ(Single(*m_connection, "SELECT CODE FROM T"), "20090114"); // a text stays a text
    struct Case {
        const char* condition;
        const char* affected;
    };
    // D is compared as a time, so '2009-01-14' finds the row stored from '20090114'. CODE is
    // compared as text, so the same respelling finds nothing.
    const Case kCases[] = {
        {"D='20090114'", "1"},         {"D='2009-01-14'", "1"},
        {"D='2009-01-14 00:00'", "1"}, {"D='20090115'", "0"},
        {"D<>'2009-01-14'", "0"},      {"CODE='20090114'", "1"},
        {"CODE='2009-01-14'", "0"},    {"D='20090114' AND QELKEY=1", "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition);
        // Setting CODE to itself leaves the row as it was for the next case, while the affected
        // count still tells whether the condition matched.
        StatementRun update(*m_connection,
                            std::string("UPDATE T SET CODE=CODE WHERE  ") + c.condition, {});
        EXPECT_EQ(std::to_string(update.records_affected()), c.affected);
    }
    Run(*m_connection, "UPDATE T SET D='2009-02-01 10:30' WHERE D='20090114'");
    EXPECT_EQ(Single(*m_connection, "SELECT D FROM T"), "2009-02-01 10:30:00");
    Run(*m_connection, "DELETE FROM T WHERE D='20090201 10:30:00'");
    EXPECT_EQ(Single(*m_connection, "SELECT COUNT(*) FROM T"), "0");
}

} // namespace
