// SET ROWCOUNT n under the MS SQL personality: the connection's queries, UPDATE and DELETE
// statements that follow take n rows at most (TOP fewer), until SET ROWCOUNT 0.
#include "server_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace servertest;

class MSSqlRowCountTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
        Run(*m_connection,
            "CREATE TABLE RC1 (I int, V varchar(5)); INSERT INTO RC1 VALUES (1, 'a'); "
            "INSERT INTO RC1 VALUES (2, 'b'); INSERT INTO RC1 VALUES (3, 'c')");
    }

    // The rows the query answers.
    int Rows(const std::string& query) {
        StatementRun run(*m_connection, query, {});
        int rows = 0;
        for (; run.has_row(); run.Next())
            ++rows;
        return rows;
    }

    std::unique_ptr<ServerConnection> m_connection;
};

TEST_F(MSSqlRowCountTest, StatementsAfterSetRowCountTakeThatManyRows) {
    struct Case {
        const char* statement;
        const char* rows_left; // of RC1 after it, counted under SET ROWCOUNT 0
        int answered;          // the rows of a query, -1 for another statement
    };
    const Case kCases[] = {
        {"SELECT I FROM RC1", "3", 2},
        {"SELECT I FROM RC1 WHERE I > 1 UNION SELECT 7", "3", 2},
        {"SELECT TOP 1 I FROM RC1", "3", 1},
        {"UPDATE RC1 SET V = 'x'", "3", -1},
        {"DELETE TOP (5) FROM RC1 WHERE V = 'x'", "1", -1},
        {"DELETE FROM RC1", "0", -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        Run(*m_connection, "SET ROWCOUNT 2");
        if (c.answered >= 0)
            EXPECT_EQ(Rows(c.statement), c.answered);
        else
            Run(*m_connection, c.statement);
        Run(*m_connection, "SET ROWCOUNT 0");
        EXPECT_EQ(Single(*m_connection, "SELECT COUNT(*) FROM RC1"), c.rows_left);
        EXPECT_EQ(Rows("SELECT I FROM RC1"), std::stoi(c.rows_left));
    }
}

} // namespace
