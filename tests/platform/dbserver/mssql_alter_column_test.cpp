// ALTER TABLE ... ALTER COLUMN under the MS SQL personality: the column takes its new type and
// NULL-ness, the values convert as the server converts them or the statement fails with the
// server's error and changes nothing, and the table keeps its other columns, indexes, triggers
// and collations.
#include "server_test_support.h"
#include "support/scoped_variable.h"
#include "support/stored_value.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

class MSSqlAlterColumnTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
    }

    // The table's definition and rows, to see that a failed ALTER changed nothing.
    std::string State(const std::string& table) {
        const std::string file = m_dir.file("srv/SALES.db");
        return testsupport::StoredValue(
                   file, "SELECT group_concat(sql, '|') FROM sqlite_schema WHERE tbl_name = '" +
                             table + "'") +
               "#" +
               testsupport::StoredValue(file, "SELECT group_concat(quote(V), ',') FROM " + table);
    }

    std::unique_ptr<ServerConnection> m_connection;
};

TEST_F(MSSqlAlterColumnTest, ValuesConvertToTheNewTypeOrTheAlterFails) {
    struct Case {
        const char* values; // the rows of T (ID int, V varchar(10))
        const char* alter;
        int native;        // 0: altered
        const char* probe; // run after a successful ALTER
        const char* answer;
    };
    const Case kCases[] = {
        {"(1, 'abc')", "ALTER TABLE T ALTER COLUMN V varchar(20)", 0,
         "INSERT INTO T VALUES (2, 'fifteen chars..'); SELECT max(LEN(V)) FROM T", "15"},
        {"(1, 'abc')", "ALTER TABLE T ALTER COLUMN V varchar(3)", 0,
         "SELECT V FROM T WHERE V = 'ABC'", "abc"},
        {"(1, 'abcd'), (2, 'ab')", "ALTER TABLE T ALTER COLUMN V varchar(3)", 8152, "", ""},
        {"(1, '10'), (2, '7')", "ALTER TABLE dbo.T ALTER COLUMN V int", 0,
         "SELECT V FROM T WHERE V > 8", "10"},
        {"(1, '10'), (2, '7')", "ALTER TABLE T ALTER COLUMN V int NOT NULL", 0,
         "SELECT V FROM T ORDER BY V", "7"},
        {"(1, '10'), (2, 'a')", "ALTER TABLE T ALTER COLUMN V int", 245, "", ""},
        {"(1, '10'), (2, '1.5')", "ALTER TABLE T ALTER COLUMN V int", 245, "", ""},
        {"(1, '20230101'), (2, NULL)", "ALTER TABLE T ALTER COLUMN V datetime", 0,
         "SELECT count(*) FROM T WHERE V < '2023-01-02' AND V > '2022-12-31 23:59'", "1"},
        {"(1, '20230101'), (2, 'abc')", "ALTER TABLE T ALTER COLUMN V datetime", 241, "", ""},
        {"(1, '2.5'), (2, 'a')", "ALTER TABLE T ALTER COLUMN V decimal(5,2)", 8114, "", ""},
        {"(1, '2.345')", "ALTER TABLE T ALTER COLUMN V decimal(5,2)", 0, "SELECT V * 2 FROM T",
         "4.7"},
        {"(1, 'x'), (2, NULL)", "ALTER TABLE T ALTER COLUMN V varchar(10) NOT NULL", 515, "", ""},
        {"(1, 'x')", "ALTER TABLE T ALTER COLUMN [V] varchar(10) NOT NULL", 0,
         "SELECT count(*) FROM T", "1"},
        {"(1, 'ab')", "ALTER TABLE T ALTER COLUMN V char(4)", 0, "SELECT V + '|' FROM T", "ab  |"},
    };
    // The rows are written by one VALUES, as the server takes it from version 10.
    const testsupport::ScopedVariable version("VANTREL_MSSQL_VERSION", "10.00.1600");
    m_connection = Open();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.values) + " " + c.alter);
        Run(*m_connection, "CREATE TABLE T (ID int, V varchar(10)); INSERT INTO T VALUES " +
                               std::string(c.values));
        const std::string before = State("T");
        if (c.native != 0) {
            const ServerError failure = FailureOf([&] { Run(*m_connection, c.alter); });
            EXPECT_EQ(failure.native(), c.native);
            EXPECT_EQ(std::string(failure.what()).find("vtl_"), std::string::npos)
                << failure.what();
            EXPECT_EQ(State("T"), before);
        } else {
            Run(*m_connection, c.alter);
            EXPECT_EQ(Single(*m_connection, c.probe), c.answer);
        }
        Run(*m_connection, "DROP TABLE T");
    }
}

// After the ALTER, a write sees the new type: a longer text fits, NULL is refused.
TEST_F(MSSqlAlterColumnTest, WritesSeeTheNewType) {
    Run(*m_connection, "CREATE TABLE W (ID int, V varchar(5)); INSERT INTO W VALUES (1, 'a')");
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "UPDATE W SET V = 'abcdefgh'"); }).native(), 8152);
    // A change of the schema counts no rows, however many it converts.
    EXPECT_EQ(StatementRun(*m_connection, "ALTER TABLE W ALTER COLUMN V varchar(10) NOT NULL", {})
                  .records_affected(),
              -1);
    Run(*m_connection, "UPDATE W SET V = 'abcdefgh'");
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "INSERT INTO W VALUES (2, NULL)"); }).native(),
              515);
    Run(*m_connection, "ALTER TABLE W ALTER COLUMN V varchar(10) NULL");
    Run(*m_connection, "INSERT INTO W VALUES (2, NULL)");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM W"), "2");
}

// The other columns keep their indexes, triggers (datetime, decimal, identity) and case-blind
// comparison; a column that an index or a key uses is refused.
TEST_F(MSSqlAlterColumnTest, TheRestOfTheTableIsKept) {
    Run(*m_connection,
        "CREATE TABLE K (ID int IDENTITY, NAME varchar(10), D datetime, N decimal(5,1), "
        "V varchar(5), U varchar(5) UNIQUE); CREATE INDEX K_NAME ON K (NAME); "
        "CREATE UNIQUE INDEX K_N ON K (N); CREATE VIEW KV AS SELECT NAME, V FROM K; "
        "INSERT INTO K (NAME, D, N, V, U) VALUES ('Alpha', '20230101', 1.25, 'v', 'u1')");
    Run(*m_connection, "ALTER TABLE K ALTER COLUMN V varchar(20)");
    Run(*m_connection, "INSERT INTO K (NAME, D, N, V, U) VALUES ('beta', 1, 2.25, '" +
                           std::string(20, 'v') + "', 'u2')");
    EXPECT_EQ(Single(*m_connection, "SELECT max(ID) FROM K"), "2");
    EXPECT_EQ(Single(*m_connection, "SELECT max(LEN(V)) FROM KV"), "20");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM K WHERE NAME = 'ALPHA'"), "1");
    EXPECT_EQ(Single(*m_connection, "SELECT N FROM K WHERE NAME = 'beta'"), "2.3");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM K WHERE D = '19000102'"), "1");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM sqlite_schema WHERE type = 'index' "
                                    "AND tbl_name = 'K' AND name = 'K_NAME'"),
              "1");
    EXPECT_EQ(
        FailureOf([&] { Run(*m_connection, "INSERT INTO K (N, U) VALUES (2.3, 'u3')"); }).native(),
        2601);
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "INSERT INTO K (ID) VALUES (7)"); }).native(),
              544);
    for (const char* refused :
         {"ALTER TABLE K ALTER COLUMN NAME varchar(20)", "ALTER TABLE K ALTER COLUMN U varchar(20)",
          "ALTER TABLE K ALTER COLUMN V varchar(20) DEFAULT 'x'"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, refused); }).kind(), ErrorKind::NotSupported);
    }
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "ALTER TABLE K ALTER COLUMN X int"); }).native(),
              4924);
    // Rebuilt from the schema before the text runs, it would lose what an earlier statement of
    // the text changed: refused, and nothing of the text runs.
    EXPECT_EQ(FailureOf([&] {
                  Run(*m_connection,
                      "ALTER TABLE K ADD X int; ALTER TABLE K ALTER COLUMN V varchar(30)");
              }).kind(),
              ErrorKind::NotSupported);
    EXPECT_EQ(FailureOf([&] { Single(*m_connection, "SELECT X FROM K"); }).native(), 207);
}

} // namespace
} // namespace servertest
