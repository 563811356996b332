// The Oracle personality through the ADO layer: the service's database, the login, names owned
// by the connected user, native ORA- numbers, transactions, the change journal's ids, CALL and
// ALTER USER, as the Oracle dialect sends them.
#include "oracle_test_support.h"

#include "platform/ado/properties.h"

namespace {

using namespace oracletest;

using OracleConnectionTest = OracleTest;

// Reads a connection property as text. The value is converted to a BSTR before it is read, because
// bstrVal is valid only for a variant of that type; a property of another type is converted the
// same way.
std::string Property(_ConnectionPtr& connection, const char16_t* name) {
    CComVariant value = connection->GetProperties()->GetItem(CComVariant(name))->GetValue();
    value.ChangeType(VT_BSTR);
    return A(value.bstrVal);
}

TEST_F(OracleConnectionTest, ReportsTheUserAsDatabaseAndTheServiceAsDataSource) {
    // The three provider names must lead to the same personality, so each of them is opened and
    // checked for the same answers.
    for (const char* provider : {"OraOLEDB.Oracle", "OraOLEDB.Oracle.1", "MSDAORA"}) {
        SCOPED_TRACE(provider);
        // A service is written as the folder of the set-up followed by the service name. The Data
        // Source Name property must return this whole text, not only its last part.
        const std::string service = m_dir.file("inst") + "/VANTREL";
        _ConnectionPtr connection =
            Open("Provider=" + std::string(provider) + ";Data Source=" + service +
                 ";User ID=vantrel;Password=" + m_setup.password);
        EXPECT_EQ(A(connection->GetDefaultDatabase()), "vantrel");
        EXPECT_EQ(Property(connection, u"Data Source Name"), service);
        EXPECT_EQ(Property(connection, u"DBMS Version"), "10.2.0.1.0");
    }
    // A Data Source that names the database file is that database.
    _ConnectionPtr by_file = Open("Provider=OraOLEDB.Oracle;Data Source=" + m_setup.database_file +
                                  ";User ID=vantrel;Password=" + m_setup.password);
    EXPECT_EQ(Single(by_file, "SELECT COUNT(*) FROM DUAL"), "1");
}

TEST_F(OracleConnectionTest, SetUpWritesAnOracleConnectStringAndOraclesOwnObjects) {
    // The searched text ends with the line break directly after the data source, so the stored
    // connect string must hold neither a user nor a password. Callers append both, as the ALTER
    // USER test does.
    const std::string ini = testsupport::ReadFile(m_setup.ini_file);
    EXPECT_NE(ini.find("CONNECTSTRING=Provider=OraOLEDB.Oracle;Data Source=./VANTREL\n"),
              std::string::npos)
        << ini;
    // Sorting by OBJECT_NAME ties each returned type to its name. Two rows are expected, so
    // neither function may be absent or listed twice.
    const std::string types = "SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME IN "
                              "('QEL_GENERATE_QELKEY', 'QEL_PART_SUMSTL') ORDER BY OBJECT_NAME";
    _ConnectionPtr oracle = Connect();
    EXPECT_EQ(Column(oracle, types), (std::vector<std::string>{"FUNCTION", "FUNCTION"}));
    // An MS SQL database of the same set-up has the tables and its own part-structure
    // procedure, but neither the Oracle functions nor the journal's id trigger.
    tools::DatabaseSetup setup;
    // The second database gets a folder of its own, which keeps its files apart from those of the
    // Oracle set-up that the fixture uses.
    setup.folder = m_dir.file("mssql");
    const auto mssql = tools::CreateDatabase(setup);
    _ConnectionPtr other =
        Open(mssql.connect_string + ";User ID=vantrel;Password=" + mssql.password);
    // Four names are asked for and 4 is expected, so with one row per object each of them must
    // exist in the MS SQL database as well.
    EXPECT_EQ(Single(other, "SELECT COUNT(*) FROM sysobjects WHERE name IN ('QELKEY', "
                            "'qel_generate_qelkey', 'qel_part_sumstl', 'STL_TMP')"),
              "4");
}

TEST_F(OracleConnectionTest, RefusesWrongLoginsAndUnknownServicesWithOracleNumbers) {
    struct Case {
        std::string connect_string;
        LONG native;
    };
    // The three numbers tell the causes apart: 1017 for a login that does not match, 12514 for a
    // service that the existing folder does not have, and 12154 for a folder that is not there.
    const Case kCases[] = {
        {ConnectString() + "x", 1017},
        {"Provider=OraOLEDB.Oracle;Data Source=" + m_dir.file("inst") +
             "/NOSUCH;User ID=vantrel;Password=" + m_setup.password,
         12514},
        {"Provider=OraOLEDB.Oracle;Data Source=" + m_dir.file("nofolder") +
             "/VANTREL;User ID=vantrel;Password=" + m_setup.password,
         12154},
    };
    for (const Case& c : kCases) {
        const Failure failure = FailureOf([&] { Open(c.connect_string); });
        // The message names the case by its native number; the connect string, which contains the
        // password, is not printed by this check.
        EXPECT_TRUE(FAILED(failure.result)) << c.native;
        EXPECT_EQ(failure.native, c.native) << failure.description;
        // The text of a failed login may reach logs or a user's screen, so the password must not
        // appear in it.
        EXPECT_EQ(failure.description.find(m_setup.password), std::string::npos);
    }
}

TEST_F(OracleConnectionTest, NamesMayCarryTheUserAsOwnerButNoOtherOwner) {
    _ConnectionPtr connection = Connect();
    struct Case {
        const char* statement;
        LONG native; // 0: runs
    };
    // The owner is compared without regard to case and may stand before a table, before a column's
    // table or in a DELETE. A foreign owner gives 942, the same number as a table that does not
    // exist, while an unknown column of a known table gives 904.
    const Case kCases[] = {
        {"SELECT COUNT(*) FROM QELKEY", 0},
        {"SELECT COUNT(*) FROM VANTREL.QELKEY", 0},
        {"SELECT COUNT(*) FROM vantrel.qelkey q, Vantrel.DML_LOG d WHERE q.QELKEY >= 0", 0},
        {"SELECT VANTREL.QELKEY.QELKEY FROM QELKEY", 0},
        {"DELETE FROM vantrel.DML_LOG WHERE 1 = 0", 0},
        {"SELECT COUNT(*) FROM OTHER.QELKEY", 942},
        {"UPDATE OTHER.QELKEY SET QELKEY = 1", 942},
        {"SELECT COUNT(*) FROM NOSUCH", 942},
        {"SELECT NOSUCH FROM QELKEY", 904},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const Failure failure = FailureOf([&] { Run(connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
    }
}

// Provokes one failure of each kind and checks that the caller sees an Oracle number and an ORA-
// text, which is what the dialect goes by.
TEST_F(OracleConnectionTest, SqliteFailuresCarryTheOracleNumbersTheDialectMaps) {
    _ConnectionPtr connection = Connect();
    Run(connection,
        "CREATE TABLE PARENT_T (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(20) NOT NULL)");
    Run(connection, "CREATE TABLE CHILD_T (ID NUMBER(10) PRIMARY KEY, PARENT_ID NUMBER(10) "
                    "REFERENCES PARENT_T (ID))");
    // This row is what the cases need: a second row with ID 1 breaks the primary key, while
    // PARENT_ID 99 finds no parent and breaks the foreign key.
    Run(connection, "INSERT INTO PARENT_T (ID, NAME) VALUES (1, 'a')");
    struct Case {
        const char* statement;
        LONG native;
    };
    const Case kCases[] = {
        {"INSERT INTO PARENT_T (ID, NAME) VALUES (1, 'b')", 1},
        {"INSERT INTO PARENT_T (ID) VALUES (2)", 1400},
        {"INSERT INTO CHILD_T (ID, PARENT_ID) VALUES (1, 99)", 2291},
        {"INSERT INTO PARENT_T (ID, NAME) VALUES (3)", 947},
        {"SELEKT 1 FROM DUAL", 900},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const Failure failure = FailureOf([&] { Run(connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        // Searching backwards from position 0 can match only at the very start, so the text must
        // begin with ORA- and not just contain it.
        EXPECT_EQ(failure.description.rfind("ORA-", 0), 0u) << failure.description;
    }
    // A value beyond the precision of a numeric parameter.
    _CommandPtr command;
    // The last failure needs a command, as the limit under test belongs to the parameter and not
    // to the column. ID is NUMBER(10) and could hold 123456.
    command.CreateInstance("ADODB.Command");
    command->PutRefActiveConnection(connection);
    command->PutCommandText(B("UPDATE PARENT_T SET ID = ? WHERE ID = 1"));
    command->GetParameters()->Append(
        command->CreateParameter(B("p"), adNumeric, adParamInput, 0, CComVariant(123456.0)));
    // With a precision of 3 the largest whole number is 999, so 123456 with its six digits is
    // refused with 1438.
    command->GetParameters()->GetItem(CComVariant(0L))->PutPrecision(3);
    EXPECT_EQ(FailureOf([&] { command->Execute(nullptr, nullptr, adCmdText); }).native, 1438);
}

// Nested transactions: BeginTrans returns the depth reached, and each rollback undoes only the
// innermost open level.
TEST_F(OracleConnectionTest, BeginTransAnswersTheLevelAndRollbackUndoes) {
    _ConnectionPtr connection = Connect();
    // The starting value is read and not assumed, so the test does not depend on what the set-up
    // put into the key table.
    const std::string before = Single(connection, "SELECT QELKEY FROM QELKEY");
    EXPECT_EQ(connection->BeginTrans(), 1);
    Run(connection, "UPDATE QELKEY SET QELKEY = 10");
    EXPECT_EQ(connection->BeginTrans(), 2);
    Run(connection, "UPDATE QELKEY SET QELKEY = 20");
    connection->RollbackTrans();
    // The inner rollback takes back the 20 but not the 10 written at the first level. The outer
    // one then restores the value from before both.
    EXPECT_EQ(Single(connection, "SELECT QELKEY FROM QELKEY"), "10");
    connection->RollbackTrans();
    EXPECT_EQ(Single(connection, "SELECT QELKEY FROM QELKEY"), before);
}

TEST_F(OracleConnectionTest, JournalRowsWrittenWith4711GetIncreasingIds) {
    _ConnectionPtr connection = Connect();
    // The ID 4711 written here is not the one stored: the three equal inserts come back as 1, 2
    // and 3, so the server replaces the value while it inserts the row.
    const std::string insert = "INSERT INTO DML_LOG (ID,CREATE_DATE,BASETABLE, ACTION, BASE_KEY) "
                               "VALUES (4711,SYSDATE,'ELEMENT','UPDATE','QELKEY=1.00000')";
    for (int i = 0; i < 3; ++i)
        Run(connection, insert);
    EXPECT_EQ(Column(connection, "SELECT ID FROM DML_LOG ORDER BY ID"),
              (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Single(connection, "SELECT MAX(ID) FROM DML_LOG"), "3");
    // The purge of rows older than 30 minutes keeps the new rows, then removes aged ones.
    Run(connection, "DELETE from DML_LOG where (SYSDATE-CREATE_DATE)*1440>30");
    // The difference of two dates is in days, and 1440 turns it into minutes. Rows written a
    // moment ago are near 0 and stay.
    EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM DML_LOG"), "3");
    // 31/1440 of a day is 31 minutes, just over the limit of 30. The division must keep its
    // fraction: as a whole number it would be 0 and the row would not age.
    Run(connection, "UPDATE DML_LOG SET CREATE_DATE = SYSDATE - 31/1440 WHERE ID = 2");
    Run(connection, "DELETE from DML_LOG where (SYSDATE-CREATE_DATE)*1440>30");
    EXPECT_EQ(Column(connection, "SELECT ID FROM DML_LOG ORDER BY ID"),
              (std::vector<std::string>{"1", "3"}));
    // Ids are not handed out again after the purge.
    Run(connection, insert);
    // Rows 1 and 3 are left, and the new row gets 4, so the gap at 2 is not filled.
    EXPECT_EQ(Single(connection, "SELECT MAX(ID) FROM DML_LOG"), "4");
}

// Calls the key function with and without the owner, then checks that malformed or foreign calls
// are refused and leave the key alone.
TEST_F(OracleConnectionTest, CallRunsTheProcedureOfTheUsersSchema) {
    _ConnectionPtr connection = Connect();
    const long long before = std::stoll(Single(connection, "SELECT QELKEY FROM QELKEY"));
    Run(connection, "CALL qel_generate_qelkey()");
    Run(connection, "CALL VANTREL.qel_generate_qelkey()");
    // Each call raises the key by one, so two calls give before + 2. The empty argument list is
    // accepted although the function also has an output parameter.
    const std::string after = std::to_string(before + 2);
    EXPECT_EQ(Single(connection, "SELECT QELKEY FROM QELKEY"), after);
    struct Case {
        const char* statement;
        LONG native;
    };
    const Case kCases[] = {
        {"CALL MERGE(1)", 6550},
        {"CALL OTHER.qel_generate_qelkey()", 6550},
        {"CALL LOG_EVENT", 6550},
        {"CALL qel_generate_qelkey(1, 2)", 6550},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(FailureOf([&] { Run(connection, c.statement); }).native, c.native);
    }
    // The key must still be the value after the two good calls, which shows that no refused CALL
    // ran the function before it failed.
    EXPECT_EQ(Single(connection, "SELECT QELKEY FROM QELKEY"), after);
}

TEST_F(OracleConnectionTest, AlterUserChangesTheOwnLoginOnly) {
    _ConnectionPtr connection = Connect();
    // Naming another user is refused with 1031, the number for missing privileges, and this comes
    // first, while the session still has its original password.
    EXPECT_EQ(FailureOf([&] { Run(connection, "ALTER USER demo IDENTIFIED BY Other_1"); }).native,
              1031);
    Run(connection, "ALTER USER VANTREL IDENTIFIED BY New_Pass#1");
    connection->Close();
    // Connect still uses the password from the set-up, so 1017 here proves that the old one no
    // longer works.
    EXPECT_EQ(FailureOf([&] { Connect(); }).native, 1017);
    // The stored connect string carries no login, so the user and the new password can simply be
    // appended.
    _ConnectionPtr again = Open(m_setup.connect_string + ";User ID=vantrel;Password=New_Pass#1");
    EXPECT_EQ(A(again->GetDefaultDatabase()), "vantrel");
}

} // namespace
