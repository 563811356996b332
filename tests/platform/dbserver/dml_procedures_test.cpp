#include "server_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace servertest;

constexpr int kSpid = 53;

class DmlExecTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
        Run(*m_connection, "CREATE TABLE T (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, "
                           "NAME VARCHAR(40), D DATETIME)");
        Run(*m_connection, "INSERT INTO T (QELKEY, NAME) VALUES (1, 'a')");
    }

    // Stages a statement as the client does: the text with its quotes doubled and ";" appended.
    void Stage(const std::string& statement, const char* action, int spid = kSpid,
               const std::string& key = "QELKEY=1") {
        std::string doubled;
        for (char c : statement)
            doubled += c == '\'' ? std::string("''") : std::string(1, c);
        Run(*m_connection, "insert into DML_TEMP values ('" + doubled + ";'," +
                               std::to_string(spid) + ",'" + action + "','T','" + key + "');");
    }

    // Calls qel_dml_exec for the process; the return value and the output text.
    std::pair<int, std::string> Exec(int spid = kSpid) {
        std::vector<SqlValue> values{SqlValue::Int(spid), SqlValue::Text("UPDATE")};
        const int result =
            m_connection->CallProcedure(m_connection->FindProcedure("qel_dml_exec"), values);
        return {result, values[2].AsText()};
    }

    std::string Count(const std::string& from) {
        return Single(*m_connection, "SELECT COUNT(*) FROM " + from);
    }

    std::unique_ptr<ServerConnection> m_connection;
};

TEST_F(DmlExecTest, RunsTheProcessRowsInOrderWithOneJournalRowEach) {
    Stage("INSERT INTO T (QELKEY,NAME) VALUES  (2,'it''s')", "INSERT", kSpid, "QELKEY=2");
    Stage("UPDATE T SET NAME='b' WHERE  NAME='a' AND QELKEY=1", "UPDATE");
    Stage("DELETE FROM T WHERE QELKEY=2", "DELETE", kSpid, "QELKEY=2");
    Stage("UPDATE T SET NAME='other' WHERE QELKEY=1", "UPDATE", kSpid + 1);

    EXPECT_EQ(Exec(), std::make_pair(0, std::string("0")));
    EXPECT_EQ(Single(*m_connection, "SELECT NAME FROM T WHERE QELKEY=1"), "b");
    EXPECT_EQ(Count("T"), "1");
    std::string journal;
    StatementRun rows(*m_connection,
                      "SELECT ACTION + ' ' + BASETABLE + ' ' + BASE_KEY FROM DML_LOG", {});
    for (; rows.has_row(); rows.Next())
        journal += reinterpret_cast<const char*>(sqlite3_column_text(rows.statement(), 0)) +
                   std::string(";");
    EXPECT_EQ(journal, "INSERT T QELKEY=2;UPDATE T QELKEY=1;DELETE T QELKEY=2;");
    // Only the rows of the process are run and deleted; those of the other process stay in the
    // shared table, which another connection reads (this one now stages in its own).
    EXPECT_EQ(Count("DML_TEMP WHERE SPID=53"), "0");
    EXPECT_EQ(Single(*Open(), "SELECT COUNT(*) FROM DML_TEMP WHERE SPID=54"), "1");
}

TEST_F(DmlExecTest, AfterItsFirstListAConnectionStagesWhereNoOtherConnectionSees) {
    const std::unique_ptr<ServerConnection> other = Open();
    const auto sharedRows = [&] { return Single(*other, "SELECT COUNT(*) FROM DML_TEMP"); };
    Stage("UPDATE T SET NAME='b' WHERE  NAME='a' AND QELKEY=1", "UPDATE");
    EXPECT_EQ(sharedRows(), "1");
    EXPECT_EQ(Exec(), std::make_pair(0, std::string("0")));

    for (const char* name : {"c", "d"}) {
        SCOPED_TRACE(name);
        const std::string before = Single(*m_connection, "SELECT NAME FROM T WHERE QELKEY=1");
        Stage("UPDATE T SET NAME='" + std::string(name) + "' WHERE  NAME='" + before +
                  "' AND QELKEY=1",
              "UPDATE");
        EXPECT_EQ(Count("DML_TEMP WHERE SPID=53"), "1");
        EXPECT_EQ(sharedRows(), "0");
        EXPECT_EQ(Exec(), std::make_pair(0, std::string("0")));
        EXPECT_EQ(Single(*other, "SELECT NAME FROM T WHERE QELKEY=1"), name);
        EXPECT_EQ(Count("DML_TEMP"), "0");
    }
    EXPECT_EQ(Count("DML_LOG"), "3");
}

TEST_F(DmlExecTest, FirstFailureUndoesTheListAndAnswersItsNativeNumber) {
    struct Case {
        const char* name;
        const char* second; // the statement after an insert of key 2
        const char* action;
        int native;
        bool told = true; // the statement's failure is the call's message
    };
    const Case kCases[] = {
        {"duplicate key", "INSERT INTO T (QELKEY,NAME) VALUES  (1,'x')", "INSERT", 2627},
        {"lost update", "UPDATE T SET NAME='b' WHERE  NAME='changed' AND QELKEY=1", "UPDATE", 50002,
         false},
        {"update of a deleted record", "UPDATE T SET NAME='b' WHERE  NAME='a' AND QELKEY=7",
         "UPDATE", 50002, false},
        {"empty insert", "INSERT INTO T () VALUES  ()", "INSERT", 102},
        {"NULL in a NOT NULL column", "INSERT INTO T (NAME) VALUES  ('x')", "INSERT", 515},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Stage("INSERT INTO T (QELKEY,NAME) VALUES  (2,'new')", "INSERT", kSpid, "QELKEY=2");
        Stage(c.second, c.action);
        EXPECT_EQ(Exec(), std::make_pair(c.native, std::to_string(c.native)));
        // The reason comes beside the answer: the server's error that failed the statement.
        const std::vector<ServerError> messages = m_connection->TakeProcedureMessages();
        ASSERT_EQ(messages.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(messages[0].native(), c.native);
            EXPECT_NE(std::string(messages[0].what()), "");
        }
        EXPECT_EQ(Count("T"), "1");
        EXPECT_EQ(Single(*m_connection, "SELECT NAME FROM T WHERE QELKEY=1"), "a");
        EXPECT_EQ(Count("DML_LOG"), "0");
        EXPECT_EQ(Count("DML_TEMP"), "0");
    }
}

TEST_F(DmlExecTest, DeleteOfAMissingRowIsNoFailure) {
    Stage("DELETE FROM T WHERE QELKEY=99", "DELETE", kSpid, "QELKEY=99");
    EXPECT_EQ(Exec(), std::make_pair(0, std::string("0")));
    EXPECT_EQ(Count("DML_LOG WHERE BASE_KEY='QELKEY=99'"), "1");
}

TEST_F(DmlExecTest, RunsWhenCalledWithoutExec) {
    Stage("UPDATE T SET NAME='c' WHERE  NAME='a' AND QELKEY=1", "UPDATE");
    EXPECT_EQ(Single(*m_connection, "qel_dml_exec 53, 'UPDATE'"), "0");
    EXPECT_EQ(Single(*m_connection, "SELECT NAME FROM T WHERE QELKEY=1"), "c");
    EXPECT_EQ(Count("DML_TEMP"), "0");
}

} // namespace
