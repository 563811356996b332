#include "ado_test_support.h"
#include "platform/ado/properties.h"
#include "support/scoped_variable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace adotest;

class ConnectionTest : public ::testing::Test {
protected:
    testsupport::TestDatabase m_db;
};

TEST_F(ConnectionTest, OpensADatabaseOfTheSetUpToolAsADOWould) {
    _ConnectionPtr connection = Open(m_db.ConnectString());
    EXPECT_EQ(connection->GetState(), adStateOpen);
    EXPECT_EQ(A(connection->GetDefaultDatabase()), "VANTREL");
    PropertiesPtr properties = connection->GetProperties();
    auto property = [&](const char* name) {
        CComVariant value = properties->GetItem(CComVariant(B(name)))->GetValue();
        return A(value.bstrVal);
    };
    EXPECT_EQ(property("DBMS Version").substr(0, 3), "09.");
    EXPECT_EQ(property("current catalog"), "VANTREL");
    EXPECT_EQ(property("Data Source Name"), m_db.folder().string());
    EXPECT_EQ(FailureOf([&] { properties->GetItem(CComVariant(B("No Such"))); }).result,
              AdoErrorResult(adErrItemNotFound));

    connection->Close();
    EXPECT_EQ(connection->GetState(), adStateClosed);
    EXPECT_EQ(FailureOf([&] { connection->Close(); }).result, AdoErrorResult(adErrObjectClosed));
}

TEST_F(ConnectionTest, UserAndPasswordGivenToOpenWinOverTheString) {
    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->Open(B(m_db.setup().connect_string + ";User ID=nobody;Password=wrong"),
                     B(m_db.login()), B(m_db.password()), adOptionUnspecified);
    EXPECT_EQ(connection->GetState(), adStateOpen);
}

TEST_F(ConnectionTest, TheProviderPropertyServesAStringWithoutProvider) {
    const std::string credentials = ";User ID=" + m_db.login() + ";Password=" + m_db.password();
    const std::string without =
        "Data Source=" + m_db.folder().string() + ";Initial Catalog=VANTREL" + credentials;
    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->PutProvider(B("SQLNCLI"));
    connection->Open(B(without), B(""), B(""), adOptionUnspecified);
    EXPECT_EQ(A(connection->GetConnectionString()).rfind("Provider=SQLNCLI;", 0), 0u);
    EXPECT_EQ(FailureOf([&] { connection->PutProvider(B("MSDAORA")); }).result,
              AdoErrorResult(adErrObjectOpen));

    _ConnectionPtr oracle;
    oracle.CreateInstance("ADODB.Connection");
    oracle->PutProvider(B("MSDAORA"));
    // The Oracle personality answers: the folder is no service of it.
    EXPECT_NE(FailureOf([&] {
                  oracle->Open(B(without), B(""), B(""), adOptionUnspecified);
              }).description.find("ORA-12514"),
              std::string::npos);
}

TEST_F(ConnectionTest, TheCommandTimeoutBoundsTheWaitForAnotherWritersLock) {
    _ConnectionPtr writer = Open(m_db.ConnectString());
    writer->Execute(B("CREATE TABLE T (ID INT)"), nullptr, adCmdText);
    writer->BeginTrans();
    writer->Execute(B("INSERT INTO T VALUES (1)"), nullptr, adCmdText);

    _ConnectionPtr waiting = Open(m_db.ConnectString());
    waiting->PutCommandTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    const Failure failure = FailureOf([&] { waiting->BeginTrans(); });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(failure.native, 1222);
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    // Reading does not wait for the writer and sees what it committed.
    EXPECT_EQ(Single(waiting, "SELECT COUNT(*) FROM T"), "0");
    writer->CommitTrans();
    EXPECT_EQ(Single(waiting, "SELECT COUNT(*) FROM T"), "1");
}

TEST_F(ConnectionTest, WrongLoginsAreRefusedWith18456AndNoSecretInTheText) {
    struct Case {
        std::string user;
        std::string password;
    };
    const Case kCases[] = {{m_db.login(), "Wrong-Secret-1"}, {"nobody", m_db.password()}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.user);
        _ConnectionPtr connection;
        connection.CreateInstance("ADODB.Connection");
        const std::string text =
            m_db.setup().connect_string + ";User ID=" + c.user + ";Password=" + c.password;
        const Failure failure =
            FailureOf([&] { connection->Open(B(text), B(""), B(""), adOptionUnspecified); });
        EXPECT_EQ(failure.result, DB_SEC_E_AUTH_FAILED);
        EXPECT_EQ(failure.native, 18456);
        EXPECT_EQ(failure.description.find(c.password), std::string::npos);
        EXPECT_EQ(failure.description.find("Data Source"), std::string::npos);
        EXPECT_NE(failure.description.find("Login failed"), std::string::npos);
        // The connection's Errors collection holds the same provider error.
        ErrorsPtr errors = connection->GetErrors();
        ASSERT_EQ(errors->GetCount(), 1);
        EXPECT_EQ(errors->GetItem(CComVariant(0L))->GetNativeError(), 18456);
        EXPECT_EQ(connection->GetState(), adStateClosed);
    }
}

TEST_F(ConnectionTest, TheConnectStringReadBackHoldsCredentialsOnlyWhenPersisted) {
    _ConnectionPtr persisted = Open(m_db.ConnectString() + ";DataTypeCompatibility=80" +
                                    ";Persist Security Info=True;Unknown Key=1");
    const std::string reported = A(persisted->GetConnectionString());
    EXPECT_NE(reported.find("Password=" + m_db.password()), std::string::npos);
    EXPECT_NE(reported.find("User ID=" + m_db.login()), std::string::npos);
    EXPECT_EQ(reported.find("Unknown"), std::string::npos);

    // Opened again with the same keys appended, as a reconnect does, it does not grow.
    _ConnectionPtr again = Open(reported + ";DataTypeCompatibility=80;Persist Security Info=True");
    EXPECT_EQ(A(again->GetConnectionString()), reported);

    _ConnectionPtr plain = Open(m_db.ConnectString());
    EXPECT_EQ(A(plain->GetConnectionString()).find("Password"), std::string::npos);
}

TEST_F(ConnectionTest, ExecuteRunsStatementsAndCountsTheirRows) {
    // A server that takes several rows in one VALUES.
    const testsupport::ScopedVariable version("VANTREL_MSSQL_VERSION", "10.00.1600");
    _ConnectionPtr connection = Open(m_db.ConnectString());
    connection->Execute(B("CREATE TABLE dbo.T (ID INT PRIMARY KEY, NAME NVARCHAR(20))"), nullptr,
                        adCmdText | adExecuteNoRecords);
    CComVariant affected;
    _RecordsetPtr none = connection->Execute(
        B("INSERT INTO [T] VALUES (1, N'eins'), (2, N'zwei'), (3, N'drei')"), &affected, adCmdText);
    EXPECT_EQ(affected.lVal, 3);
    EXPECT_EQ(none->GetState(), adStateClosed);
    connection->Execute(B("UPDATE T SET NAME = 'x' WHERE ID > 1"), &affected, adCmdText);
    EXPECT_EQ(affected.lVal, 2);
    connection->Execute(B("SELECT * FROM T"), &affected, adCmdText);
    EXPECT_EQ(affected.lVal, -1);
    _RecordsetPtr table = connection->Execute(B("T"), nullptr, adCmdTable);
    EXPECT_EQ(table->GetFields()->GetCount(), 2);
    EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM dbo.T"), "3");
    EXPECT_FALSE(connection->Execute(B("DELETE FROM T"), nullptr, adCmdText | adExecuteNoRecords));
}

TEST_F(ConnectionTest, BadInputFailsClearlyThroughTheComErrorPath) {
    _ConnectionPtr connection = Open(m_db.ConnectString());
    connection->Execute(B("CREATE TABLE T (ID INT NOT NULL PRIMARY KEY)"), nullptr, adCmdText);
    struct Case {
        const char* statement;
        HRESULT result;
        LONG native;
        const char* named;
    };
    const Case kCases[] = {
        {"SELECT DISTINCT TOP 1 WITH TIES * FROM T ORDER BY 1", DB_E_ERRORSINCOMMAND, 50000,
         "WITH TIES"},
        {"SELECT * FROM NOSUCH", DB_E_NOTABLE, 208, "NOSUCH"},
        {"INSERT INTO T VALUES (NULL)", DB_E_INTEGRITYVIOLATION, 515, "NULL"},
        {"SELEKT 1", DB_E_NOTABLE, 2812, "SELEKT"}, // a batch that begins with a name calls it
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const Failure failure =
            FailureOf([&] { connection->Execute(B(c.statement), nullptr, adCmdText); });
        EXPECT_EQ(failure.result, c.result);
        EXPECT_EQ(failure.native, c.native);
        EXPECT_EQ(failure.records, 1u);
        EXPECT_NE(failure.description.find(c.named), std::string::npos) << failure.description;
        EXPECT_EQ(connection->GetErrors()->GetItem(CComVariant(0L))->GetNativeError(), c.native);
    }
    EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM T"), "0");
}

TEST_F(ConnectionTest, MissingDatabasesAndOtherProvidersFailOnOpen) {
    struct Case {
        std::string text;
        LONG native;
        const char* named;
    };
    const std::string credentials = ";User ID=" + m_db.login() + ";Password=" + m_db.password();
    const Case kCases[] = {
        {"Provider=SQLOLEDB;Data Source=" + m_db.folder().string() + ";Initial Catalog=OTHER" +
             credentials,
         4060, "OTHER"},
        {"Provider=SQLNCLI;Data Source=" + m_db.folder().string() + "/none;Initial Catalog=X" +
             credentials,
         17, "does not exist"},
        {"Provider=OraOLEDB.Oracle;Data Source=" + m_db.folder().string() + credentials, 12514,
         "ORA-12514"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        _ConnectionPtr connection;
        connection.CreateInstance("ADODB.Connection");
        const Failure failure =
            FailureOf([&] { connection->Open(B(c.text), B(""), B(""), adOptionUnspecified); });
        EXPECT_TRUE(FAILED(failure.result));
        EXPECT_EQ(failure.native, c.native);
        EXPECT_NE(failure.description.find(c.named), std::string::npos) << failure.description;
        EXPECT_EQ(failure.description.find(m_db.password()), std::string::npos);
    }
}

TEST_F(ConnectionTest, ARollbackLeavesNothingBehindAndACommitStays) {
    _ConnectionPtr connection = Open(m_db.ConnectString());
    connection->Execute(B("CREATE TABLE T (ID INT)"), nullptr, adCmdText);
    EXPECT_EQ(connection->BeginTrans(), 1);
    connection->Execute(B("INSERT INTO T VALUES (1)"), nullptr, adCmdText);
    EXPECT_EQ(connection->BeginTrans(), 2);
    connection->Execute(B("INSERT INTO T VALUES (2)"), nullptr, adCmdText);
    connection->RollbackTrans();
    connection->CommitTrans();
    EXPECT_EQ(Single(connection, "SELECT SUM(ID) FROM T"), "1");

    connection->BeginTrans();
    connection->Execute(B("INSERT INTO T VALUES (5)"), nullptr, adCmdText);
    connection->RollbackTrans();
    EXPECT_EQ(Single(connection, "SELECT SUM(ID) FROM T"), "1");
    EXPECT_EQ(FailureOf([&] { connection->CommitTrans(); }).native, 3902);

    // Closing with an open transaction rolls it back.
    connection->BeginTrans();
    connection->Execute(B("INSERT INTO T VALUES (7)"), nullptr, adCmdText);
    connection->Close();
    _ConnectionPtr other = Open(m_db.ConnectString());
    EXPECT_EQ(Single(other, "SELECT SUM(ID) FROM T"), "1");
}

TEST_F(ConnectionTest, TheServerVersionIsASetting) {
    auto version = [&] {
        _ConnectionPtr connection = Open(m_db.ConnectString());
        CComVariant value =
            connection->GetProperties()->GetItem(CComVariant(B("DBMS Version")))->GetValue();
        return A(value.bstrVal);
    };
    EXPECT_EQ(version(), "09.00.0000");
    setenv("VANTREL_MSSQL_VERSION", "08.00.2039", 1);
    EXPECT_EQ(version(), "08.00.2039");
    unsetenv("VANTREL_MSSQL_VERSION");
}

TEST_F(ConnectionTest, TheServerListsTheConnectionUnderTheNamesOfItsConnectString) {
    _ConnectionPtr named =
        Open(m_db.ConnectString() + ";Workstation ID=PC-7;Application Name=Vantrel 2008");
    _ConnectionPtr other = Open(m_db.ConnectString() + ";App=Vantrel 2008;WSID=PC-8");
    EXPECT_EQ(Single(named, "SELECT HOST_NAME()"), "PC-7");
    EXPECT_EQ(Single(named, "select count(*) from master.dbo.sysprocesses where "
                            "UPPER(program_name) = UPPER('Vantrel 2008') and hostname != "
                            "HOST_NAME()"),
              "1");
    EXPECT_NE(A(named->GetConnectionString()).find("Application Name=Vantrel 2008"),
              std::string::npos);
}

TEST_F(ConnectionTest, SpidIsTheServersSessionIdOfTheConnection) {
    _ConnectionPtr first = Open(m_db.ConnectString());
    _ConnectionPtr second = Open(m_db.ConnectString());
    const std::string a = Single(first, "select @@SPID");
    const std::string b = Single(second, "select @@SPID");
    EXPECT_NE(a, b);
    EXPECT_GE(std::stoi(a), 51);
    first->Close();
    _ConnectionPtr third = Open(m_db.ConnectString());
    EXPECT_EQ(Single(third, "select @@SPID"), a);
}

} // namespace
