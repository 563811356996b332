// The column types of the Oracle personality hold Oracle's rules: what each type stores of a value
// written to it, what it refuses, and the statements that change a table's columns.
#include "oracle_test_support.h"

namespace {

using namespace oracletest;

class OracleColumnTypesTest : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        m_connection = Connect();
    }

    _ConnectionPtr m_connection;
};

// Each case makes its tables, runs its statement, which Oracle takes (native 0) or refuses with
// its error, and then finds the answer of its query (nothing written by a refused statement).
TEST_F(OracleColumnTypesTest, TypesStoreAndRefuseAsOracles) {
    struct Case {
        std::vector<const char*> setup;
        const char* statement;
        LONG native;
        const char* query;
        const char* answer;
    };
    const Case kCases[] = {
        // A negative scale rounds to tens, hundreds, ...; the precision counts from there.
        {{"CREATE TABLE H (N NUMBER(5,-2))"},
         "INSERT INTO H VALUES (12345)",
         0,
         "SELECT N FROM H",
         "12300"},
        {{"CREATE TABLE H (N NUMBER(5,-2))", "INSERT INTO H VALUES (1)"},
         "UPDATE H SET N = -12350.5",
         0,
         "SELECT N FROM H",
         "-12400"},
        {{"CREATE TABLE H (N NUMBER(5,-2))"},
         "INSERT INTO H VALUES (9999949)",
         0,
         "SELECT N FROM H",
         "9999900"},
        {{"CREATE TABLE H (N NUMBER(5,-2))"},
         "INSERT INTO H VALUES (9999950)",
         1438,
         "SELECT count(*) FROM H",
         "0"},
        {{}, "CREATE TABLE H (N NUMBER(5,-85))", 1728, "SELECT count(*) FROM DUAL", "1"},
        // A length in characters or in bytes.
        {{"CREATE TABLE L (C CHAR(2 CHAR), V VARCHAR2(3 BYTE))"},
         "INSERT INTO L VALUES ('ab', 'abc')",
         0,
         "SELECT C || V FROM L",
         "ababc"},
        {{"CREATE TABLE L (C CHAR(2 CHAR), V VARCHAR2(3 BYTE))"},
         "INSERT INTO L VALUES ('ab', 'abcd')",
         12899,
         "SELECT count(*) FROM L",
         "0"},
        // INTEGER is NUMBER(38).
        {{"CREATE TABLE G (I INTEGER)"},
         "INSERT INTO G VALUES (1e40)",
         1438,
         "SELECT count(*) FROM G",
         "0"},
        {{"CREATE TABLE G (I INTEGER)"},
         "INSERT INTO G VALUES (1e37)",
         0,
         "SELECT count(*) FROM G",
         "1"},
        // A TIMESTAMP holds times.
        {{"CREATE TABLE TS (T TIMESTAMP)"},
         "INSERT INTO TS VALUES ('abc')",
         1858,
         "SELECT count(*) FROM TS",
         "0"},
        {{"CREATE TABLE TS (T TIMESTAMP(6))"},
         "INSERT INTO TS VALUES ('2024-13-01 10:00:00')",
         1843,
         "SELECT count(*) FROM TS",
         "0"},
        {{"CREATE TABLE TS (T TIMESTAMP)"},
         "INSERT INTO TS VALUES ('2024-03-05 10:00:00.25')",
         0,
         "SELECT count(*) FROM TS",
         "1"},
        // CHAR pads its texts with blanks and compares them blank-padded.
        {{"CREATE TABLE C5 (C CHAR(5))"},
         "INSERT INTO C5 VALUES ('ab')",
         0,
         "SELECT LENGTH(C) || '|' || C || '|' FROM C5 WHERE C = 'ab'",
         "5|ab   |"},
        {{"CREATE TABLE C5 (ID NUMBER(5), C CHAR(5))", "INSERT INTO C5 VALUES (1, 'abcde')"},
         "UPDATE C5 SET C = 'x'",
         0,
         "SELECT LENGTH(C) FROM C5 WHERE C = 'x    '",
         "5"},
        {{"CREATE TABLE C5 (ID NUMBER(5))", "INSERT INTO C5 VALUES (1)"},
         "ALTER TABLE C5 ADD D NCHAR(3) DEFAULT 'y'",
         0,
         "SELECT LENGTH(D) FROM C5 WHERE D = 'y'",
         "3"},
        // A renamed table's columns can be dropped, and its old name made again.
        {{"CREATE TABLE RN1 (ID NUMBER(5), P NUMBER(5,2), C CHAR(3))",
          "INSERT INTO RN1 VALUES (1, 2.5, 'a')", "ALTER TABLE RN1 RENAME TO RN2"},
         "ALTER TABLE RN2 DROP COLUMN P",
         0,
         "SELECT * FROM RN2",
         "1"},
        {{"CREATE TABLE RN1 (ID NUMBER(5), P NUMBER(5,2), C CHAR(3))",
          "ALTER TABLE RN1 RENAME TO RN2", "ALTER TABLE RN2 DROP COLUMN C",
          "CREATE TABLE RN1 (P NUMBER(5,2), C CHAR(3))", "INSERT INTO RN1 VALUES (1.234, 'b')"},
         "INSERT INTO RN2 VALUES (1, 2.345)",
         0,
         "SELECT (SELECT P || C FROM RN1) || '|' || P FROM RN2",
         "1.23b  |2.35"},
        {{"CREATE TABLE RN1 (ID NUMBER(5), P NUMBER(5,2))", "INSERT INTO RN1 VALUES (1, 2.5)",
          "ALTER TABLE RN1 RENAME COLUMN P TO Q", "ALTER TABLE RN1 ADD P NUMBER(5,1)",
          "ALTER TABLE RN1 DROP COLUMN Q"},
         "INSERT INTO RN1 VALUES (2, 2.25)",
         0,
         "SELECT ID || ':' || P FROM RN1 WHERE ID = 2",
         "2:2.3"},
        // A NOT NULL column without a default is added to an empty table (ORA-01758 with rows).
        {{"CREATE TABLE E (ID NUMBER(5))"},
         "ALTER TABLE E ADD M NUMBER NOT NULL",
         0,
         "SELECT count(*) FROM E",
         "0"},
        {{"CREATE TABLE E (ID NUMBER(5))", "ALTER TABLE E ADD M NUMBER NOT NULL"},
         "INSERT INTO E (ID) VALUES (1)",
         1400,
         "SELECT count(*) FROM E",
         "0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        for (const char* step : c.setup)
            Run(m_connection, step);
        const Failure failure = FailureOf([&] { Run(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        EXPECT_EQ(Column(m_connection, c.query), std::vector<std::string>{c.answer});
        // The next case makes its tables anew.
        for (const char* table : {"H", "L", "G", "TS", "C5", "RN1", "RN2", "E"})
            FailureOf([&] { Run(m_connection, std::string("DROP TABLE ") + table); });
    }
}

} // namespace
