// ALTER TABLE ... MODIFY under the Oracle personality: the column takes its new type and
// NULL-ness, a change the rows forbid fails with Oracle's error and changes nothing, and the
// table keeps its other columns, indexes and triggers.
#include "oracle_test_support.h"

#include <cctype>

namespace {

using namespace oracletest;

class OracleModifyColumnTest : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        m_connection = Connect();
    }

    // The table's definitions and rows, to see that a failed MODIFY changed nothing.
    std::vector<std::string> State() {
        std::vector<std::string> state =
            Column(m_connection, "SELECT sql FROM sqlite_schema WHERE tbl_name = 'T' ORDER BY 1");
        for (const std::string& row :
             Column(m_connection, "SELECT ID || ':' || V FROM T ORDER BY ID"))
            state.push_back(row);
        return state;
    }

    _ConnectionPtr m_connection;
};

// Each case makes T, runs its MODIFY, which Oracle takes (native 0) or refuses with its error,
// then its steps and its query.
TEST_F(OracleModifyColumnTest, ChangesAsOracleOrRefusesWithItsError) {
    struct Case {
        const char* create;
        std::vector<const char*> rows;
        const char* statement;
        LONG native;
        std::vector<const char*> after;
        const char* query;
        const char* answer;
    };
    const Case kCases[] = {
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T VALUES (1, 'abc')"},
         "ALTER TABLE T MODIFY V VARCHAR2(20)",
         0,
         {"INSERT INTO T VALUES (2, 'fifteen chars..')"},
         "SELECT max(length(V)) FROM T",
         "15"},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T VALUES (1, 'abc')"},
         "ALTER TABLE T MODIFY (V VARCHAR2(3))",
         0,
         {},
         "SELECT V FROM T",
         "abc"},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T VALUES (1, 'abcd')", "INSERT INTO T VALUES (2, 'ab')"},
         "ALTER TABLE T MODIFY (V VARCHAR2(3))",
         1441,
         {},
         "",
         ""},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T VALUES (1, '10')"},
         "ALTER TABLE T MODIFY V NUMBER(5)",
         1439,
         {},
         "",
         ""},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T (ID) VALUES (1)"},
         "ALTER TABLE T MODIFY V NUMBER(5)",
         0,
         {"UPDATE T SET V = 10", "INSERT INTO T VALUES (2, 9)"},
         "SELECT ID FROM T WHERE V > 9",
         "1"},
        {"CREATE TABLE T (ID NUMBER(5), V NUMBER(5,2))",
         {"INSERT INTO T VALUES (1, 1.25)"},
         "ALTER TABLE T MODIFY V NUMBER(4,1)",
         1440,
         {},
         "",
         ""},
        {"CREATE TABLE T (ID NUMBER(5), V NUMBER(5,2))",
         {"INSERT INTO T VALUES (1, 1.25)"},
         "ALTER TABLE T MODIFY V NUMBER(8,2)",
         0,
         {"INSERT INTO T VALUES (2, 123456.789)"},
         "SELECT V FROM T WHERE ID = 2",
         "123456.79"},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T VALUES (1, 'x')", "INSERT INTO T (ID) VALUES (2)"},
         "ALTER TABLE T MODIFY V NOT NULL",
         2296,
         {},
         "",
         ""},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T VALUES (1, 'x')"},
         "ALTER TABLE T MODIFY (V NOT NULL)",
         0,
         {},
         "SELECT count(*) FROM T",
         "1"},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10) NOT NULL)",
         {"INSERT INTO T VALUES (1, 'x')"},
         "ALTER TABLE T MODIFY V NOT NULL",
         1442,
         {},
         "",
         ""},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T VALUES (1, 'x')"},
         "ALTER TABLE T MODIFY V NULL",
         1451,
         {},
         "",
         ""},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10) NOT NULL)",
         {"INSERT INTO T VALUES (1, 'x')"},
         "ALTER TABLE T MODIFY V NULL",
         0,
         {"INSERT INTO T (ID) VALUES (2)"},
         "SELECT count(*) FROM T WHERE V IS NULL",
         "1"},
        {"CREATE TABLE T (ID NUMBER(5), V VARCHAR2(10))",
         {"INSERT INTO T VALUES (1, 'ab')"},
         "ALTER TABLE T MODIFY (V CHAR(4), ID NUMBER(6))",
         0,
         {"INSERT INTO T VALUES (123456, 'cd')"},
         "SELECT count(*) FROM T WHERE V = 'ab  ' OR V = 'cd  '",
         "2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        Run(m_connection, c.create);
        for (const char* row : c.rows)
            Run(m_connection, row);
        const std::vector<std::string> before = State();
        const Failure failure = FailureOf([&] { Run(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        if (c.native == 2296) {
            std::string owner = m_setup.login;
            for (char& letter : owner)
                letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            EXPECT_NE(failure.description.find("(" + owner + ".) - null values found"),
                      std::string::npos)
                << failure.description;
        }
        if (c.native != 0) {
            EXPECT_EQ(State(), before);
        } else {
            for (const char* step : c.after)
                Run(m_connection, step);
            EXPECT_EQ(Column(m_connection, c.query), std::vector<std::string>{c.answer});
        }
        Run(m_connection, "DROP TABLE T");
    }
}

// A type given without NULL or NOT NULL keeps NOT NULL; the other columns keep their index,
// their CHAR padding and their number triggers; a column of an index is refused.
TEST_F(OracleModifyColumnTest, TheRestOfTheTableIsKept) {
    Run(m_connection, "CREATE TABLE K (ID NUMBER(5), C CHAR(5), N NUMBER(5,1), "
                      "V VARCHAR2(5) NOT NULL)");
    Run(m_connection, "CREATE UNIQUE INDEX K_C ON K (C)");
    Run(m_connection, "INSERT INTO K VALUES (1, 'ab', 1.25, 'v')");
    Run(m_connection, "ALTER TABLE K MODIFY V VARCHAR2(20)");
    EXPECT_EQ(FailureOf([&] { Run(m_connection, "INSERT INTO K (ID, C) VALUES (2, 'x')"); }).native,
              1400);
    Run(m_connection, "INSERT INTO K VALUES (2, 'cd', 2.25, '" + std::string(20, 'v') + "')");
    EXPECT_EQ(Column(m_connection, "SELECT C || '|' || N FROM K WHERE ID = 2"),
              std::vector<std::string>{"cd   |2.3"});
    EXPECT_EQ(
        FailureOf([&] { Run(m_connection, "INSERT INTO K VALUES (3, 'ab', 1, 'w')"); }).native, 1);
    const Failure refused = FailureOf([&] { Run(m_connection, "ALTER TABLE K MODIFY C CHAR(9)"); });
    EXPECT_NE(refused.description.find("cannot handle"), std::string::npos) << refused.description;
}

// A text column of the shared tables, which compare without case, goes on so once widened.
TEST_F(OracleModifyColumnTest, ASharedTablesColumnKeepsItsCollation) {
    Run(m_connection, "ALTER TABLE ELEMENT MODIFY DESCRIPTION VARCHAR2(300)");
    Run(m_connection, "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, DESCRIPTION) VALUES (9001, "
                      "'D.DOC', '" +
                          std::string(290, 'd') + "')");
    EXPECT_EQ(Column(m_connection, "SELECT QELKEY FROM ELEMENT WHERE DESCRIPTION = '" +
                                       std::string(290, 'D') + "'"),
              std::vector<std::string>{"9001"});
}

} // namespace
