/*
 * Drives CVantrelConnection handles against a fresh database: opening, reconnecting, closing and
 * forwarding to the CConnectionBase entry that the session holds for a name or id. A handle has
 * its own ADO connection, while the connect string, login and last error text live on the shared
 * entry, so a connect through one handle changes what the next handle of that name starts from.
 * The tests therefore fill the entry first, build a handle on it and then let ConnectADO,
 * Reconnect or an operation open it. Failures are observed through the calls recorded by m_client
 * and the coded lines in errlog.err.
 */
#include "database/vantrel_connection.h"

#include "database/mssql_connection.h"
#include "platform/ado/oledb_consumer.h"
#include "platform/com/code_page.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using dbtest::B;
using dbtest::LinesWithCode;
using testsupport::ReadFile;

class VantrelConnectionTest : public dbtest::SessionOnDatabase {};

// ConnectADO answers 1 on success and leaves results in three places: the open connection in the
// handle, the server and database names readable through the handle, and the provider's connect
// string on the entry.
TEST_F(VantrelConnectionTest, ConnectADOOpensWithTheDatabaseUserAndNamesTheSession) {
    CConnectionBase* entry = DefaultEntryWithLogin();
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    EXPECT_EQ(handle.GetHandleId(), 0);
    EXPECT_EQ(handle.IsConnected(), 0) << "a handle connects at its first need";

    EXPECT_EQ(handle.ConnectADO(B(entry->GetDBUser()), B(entry->GetDBPassword())), 1);
    EXPECT_EQ(handle.IsConnected(), 1);
    EXPECT_EQ(handle.GetServerName(), m_db.folder().string());
    EXPECT_EQ(handle.GetDatabaseName(), "VANTREL");
    // Later connects of the name start from the provider's connect string with its credentials.
    const std::string kept = entry->GetConnectString().ToAnsi();
    EXPECT_NE(kept.find("User ID=" + m_db.login()), std::string::npos) << kept;
    // An OLE DB provider drops the password from the connect string it reports after opening
    // unless this property is set. Without it the kept string could not serve a later connect by
    // itself.
    EXPECT_NE(kept.find("Persist Security Info=True"), std::string::npos) << kept;
    EXPECT_TRUE(m_client->Calls().empty());

    // A second handle of the name connects from the kept string with the entry's credentials.
    CVantrelConnection second(m_session.p, "QELDefaultConnection");
    EXPECT_TRUE(second.Reconnect());
    EXPECT_EQ(second.GetADOConnection()->GetState(), adStateOpen);
}

// A refused login has to be visible twice: at once as a message box from ConnectADO, and later
// through ReportConnectError, which builds its text from what the entry remembered.
TEST_F(VantrelConnectionTest, ConnectADOWithAWrongPasswordTellsTheUserAndKeepsTheReason) {
    const std::string wrong = "Wr0ng-Secret";
    // The ini has to be in place before the entry's two reads below, which take the connect string
    // and then the user and password from it.
    UseIni(IniText("", wrong.c_str()));
    CConnectionBase* entry = m_session->GetDatabaseAccessItem().GetConnectionById(0);
    entry->ReadConnectString(m_session.p);
    entry->ReadDBUserFromIni(m_session.p);
    CVantrelConnection handle(m_session.p, 0);

    EXPECT_EQ(handle.ConnectADO(B(entry->GetDBUser()), B(entry->GetDBPassword())), 0);
    EXPECT_EQ(handle.IsConnected(), 0);
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    // The first argument joins two GUI texts with a line feed before the carriage return, in that
    // order. The recording client holds arguments as strings, so the numeric style is compared as
    // text.
    EXPECT_EQ(boxes[0].args, (std::vector<std::string>{m_session->GetUtexText("GUI1401") + "\n\r" +
                                                           m_session->GetUtexText("GUI1402"),
                                                       m_session->GetUtexText("GUI1405"), "48"}));
    EXPECT_EQ(LinesWithCode("errlog.err", 2000), 1);
    // The provider's reason stays on the entry after the failed connect. The report further down
    // quotes it, so the connect must not clear it on its way out.
    EXPECT_NE(entry->GetLastErrorText().find("Login failed"), std::string::npos)
        << entry->GetLastErrorText();
    // The refused password must not reach the error log in plain text, although the reason for the
    // refusal is logged.
    EXPECT_EQ(ReadFile("errlog.err").find(wrong), std::string::npos);
    EXPECT_EQ(handle.GetServerName(), "") << "only a successful connect names the session";

    // The connect error report: the name and the reason, in the message and the error log.
    m_client->ClearCalls();
    EXPECT_TRUE(handle.ReportConnectError(true));
    const auto report = m_client->CallsOf("MessageBox");
    ASSERT_EQ(report.size(), 1u);
    const std::string& text = report[0].args[0];
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means the message starts with this sentence. The same words further inside the text would
    // give npos.
    EXPECT_EQ(text.rfind("Verbindung mit Datenquelle " + entry->GetName() +
                             " konnte nicht hergestellt werden. Grund: ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("Login failed"), std::string::npos) << text;
    EXPECT_EQ(report[0].args[1], m_session->GetProductInfo(0));
    EXPECT_EQ(report[0].args[2], "48");
    EXPECT_EQ(LinesWithCode("errlog.err", 2160), 1);
    // \xB4 is the acute accent as a single ANSI byte, standing where an apostrophe would. The log
    // is compared byte for byte, so an ordinary apostrophe here would not match.
    EXPECT_NE(ReadFile("errlog.err").find("Can\xB4t create Connection-Handle for Connection "),
              std::string::npos);

    m_client->ClearCalls();
    handle.ReportConnectError(false);
    EXPECT_TRUE(m_client->Calls().empty()) << "show false writes only the log line";
    // The count is cumulative over the test: the report with a box wrote the first line, this
    // silent one the second.
    EXPECT_EQ(LinesWithCode("errlog.err", 2160), 2);
}

// DataTypeCompatibility=80 makes SQL Server Native Client present newer column types in the older
// forms ADO knows. It is expected for kProviderSqlNcli alone, while Persist Security Info is
// expected for both kinds.
TEST_F(VantrelConnectionTest, ProviderKindDecidesWhatIsAppendedToTheConnectString) {
    struct Case {
        int kind;
        bool compatibility;
    };
    const Case kCases[] = {{CConnectionBase::kProviderSqlOleDb, false},
                           {CConnectionBase::kProviderSqlNcli, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        // The entry is set up again in each round because a connect stores its resulting string
        // there, and the second kind must not start from what the first one appended.
        CConnectionBase* entry = DefaultEntryWithLogin();
        entry->SetProviderKind(c.kind);
        CVantrelConnection handle(m_session.p, 0);
        ASSERT_TRUE(handle.Reconnect());
        const std::string kept = entry->GetConnectString().ToAnsi();
        EXPECT_EQ(kept.find("DataTypeCompatibility=80") != std::string::npos, c.compatibility)
            << kept;
        EXPECT_NE(kept.find("Persist Security Info=True"), std::string::npos) << kept;
    }
}

// A COMMANDTIMEOUT in the ini replaces the constructor's value even when it is unusable: 12 with
// "abc" gives 30, not 12. The constructor's value counts only when the ini has none, and then only
// if positive, so -4 also gives 30. 4294967297 is 2^32 + 1, whose low 32 bits would read as 1;
// INT_MAX is expected instead.
TEST_F(VantrelConnectionTest, CommandTimeoutFromTheConstructorAndTheIni) {
    struct Case {
        int constructed;
        const char* ini; // COMMANDTIMEOUT, or null for none
        LONG want;       // on the ADO connection after the connect
    };
    // A value of 0 or one without digits sets no timeout: the connection keeps its own (30). A
    // value beyond the int range is held at its end, never read as its low bits.
    const Case kCases[] = {
        {0, nullptr, 30}, {-4, nullptr, 30}, {12, nullptr, 12},          {12, "45", 45},
        {12, "abc", 30},  {12, "0", 30},     {12, "4294967297", INT_MAX}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.constructed) + " / " + (c.ini ? c.ini : "none"));
        const std::string extra = c.ini ? std::string("COMMANDTIMEOUT=") + c.ini + "\n" : "";
        UseIni(IniText(extra + "CURSORLOCATION=adUseClient\n", m_db.password().c_str()));
        CConnectionBase* entry = m_session->GetDatabaseAccessItem().GetConnectionById(0);
        entry->ReadConnectString(m_session.p);
        entry->ReadDBUserFromIni(m_session.p);
        CVantrelConnection handle(m_session.p, 0, c.constructed);
        ASSERT_TRUE(handle.Reconnect());
        // The value is read back from the open ADO connection, so it shows what took effect and
        // not merely what the handle was told.
        EXPECT_EQ(handle.GetADOConnection()->GetCommandTimeout(), c.want);
    }
}

// The answer is about the ini file being there, not about its content: other.ini has a single
// unrelated section and still gives 1.
TEST_F(VantrelConnectionTest, ReadADODBParameterNeedsTheSessionsIniFile) {
    CVantrelConnection withoutSession(nullptr, 0);
    EXPECT_EQ(withoutSession.ReadADODBParameter(), 0);
    CVantrelConnection withoutIni(m_session.p, 0);
    EXPECT_EQ(withoutIni.ReadADODBParameter(), 0);
    testsupport::WriteFile("other.ini", "[OTHER]\nX=1\n");
    m_session->SetIniFile(std::make_unique<IniFile>("other.ini", 1));
    // The same handle answered 0 a moment ago, so the ini file is looked up at each call and not
    // remembered from construction.
    EXPECT_EQ(withoutIni.ReadADODBParameter(), 1) << "values read or not";
}

// With an entry present, ObjectExists has three answers: 1 for found, 0 for not found and -1 when
// no connection could be made. Callers that test it as a plain truth value would take -1 for
// found.
TEST_F(VantrelConnectionTest, OperationsReconnectOnceAndAHandleClosesWhenItGoes) {
    DefaultEntryWithLogin();
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    EXPECT_EQ(handle.ObjectExists("sp_password", CConnectionBase::kObjectProcedure), 1);
    EXPECT_EQ(handle.IsConnected(), 1);
    // This smart pointer holds a reference of its own, so the connection object outlives Close and
    // its state can still be asked for afterwards.
    _ConnectionPtr connection = handle.GetADOConnection();
    EXPECT_EQ(handle.ObjectExists("server_logins", CConnectionBase::kObjectView), 0);
    EXPECT_EQ(handle.GetADOConnection().p, connection.p)
        << "a connected handle keeps its connection";

    handle.Close();
    EXPECT_EQ(connection->GetState(), adStateClosed);
    EXPECT_EQ(handle.IsConnected(), 0);
    EXPECT_EQ(handle.ObjectExists("sp_password", CConnectionBase::kObjectProcedure), 1)
        << "a closed handle connects again at its next operation";

    // A connection that cannot be made is tried once per operation, not reported by it.
    m_session->GetDatabaseAccessItem().GetConnectionById(0)->SetDBPassword("no longer valid");
    // A new handle is needed here: the first one is already connected and would not try the
    // changed password of the entry.
    CVantrelConnection failing(m_session.p, "QELDefaultConnection");
    m_client->ClearCalls();
    EXPECT_EQ(failing.ObjectExists("sp_password", CConnectionBase::kObjectProcedure), -1);
    EXPECT_EQ(m_client->CallsOf("MessageBox").size(), 1u) << "one connect attempt";
    EXPECT_EQ(failing.IsConnected(), 0);
}

// Counting calls answer 0, calls returning an HRESULT answer E_FAIL and texts come back empty.
// Here ObjectExists gives 0, not the -1 of a failed connect.
TEST_F(VantrelConnectionTest, WithoutAnEntryEveryForwarderGivesItsFixedValue) {
    // The session's list is still empty: no entry to work on.
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    // The out parameters start with recognisable text, so a forwarder that clears or overwrites
    // them on failure would be noticed.
    CComBSTR result(u"kept");
    std::string owner = "unchanged";
    EXPECT_EQ(handle.ObjectExists("sp_password", CConnectionBase::kObjectProcedure), 0);
    EXPECT_EQ(handle.MapNativeError(2627), E_FAIL);
    handle.GetSchemaOwner(owner);
    EXPECT_EQ(owner, "unchanged");
    EXPECT_EQ(handle.QELKEYObjectsExist(), 0);
    EXPECT_EQ(handle.ExecuteStoredProc(B("p(1)"), result), E_FAIL);
    EXPECT_EQ(handle.ExecuteStoredProcDirect(B("p(1)"), result), E_FAIL);
    EXPECT_EQ(handle.ExecRecursiveCheckProc(B("p(1)"), result), E_FAIL);
    EXPECT_EQ(result.ToAnsi(), "kept");
    EXPECT_EQ(handle.GetConnectString().Length(), 0u);
    EXPECT_EQ(handle.GetDBUser(), "");
    EXPECT_EQ(handle.GetDBPassword(), "");
    EXPECT_EQ(handle.GetCurrentCatalog(), "");
    EXPECT_EQ(handle.GetConnectionName(), "");
    EXPECT_EQ(handle.ConnectADO(B("u"), B("p")), 0);
    EXPECT_FALSE(handle.Reconnect());
    EXPECT_EQ(handle.Connect(B("user"), B("pw"), 0), E_FAIL);
    EXPECT_TRUE(handle.ReportConnectError(true));
    // The recorded calls were not cleared in this test, so one box means that ReportConnectError
    // showed it and the failed ConnectADO, Reconnect and Connect before it showed none.
    EXPECT_EQ(m_client->CallsOf("MessageBox").size(), 1u);

    // A null session is accepted by the constructor as well; the getters must not reach through
    // it.
    CVantrelConnection noSession(nullptr, "QELDefaultConnection");
    EXPECT_EQ(noSession.GetServerName(), "");
    EXPECT_EQ(noSession.GetDatabaseName(), "");
    EXPECT_EQ(noSession.MapNativeError(2627), E_FAIL);
}

TEST_F(VantrelConnectionTest, ForwardersReachTheEntry) {
    CConnectionBase* entry = DefaultEntryWithLogin();
    // Ids the list does not hold give the default entry.
    for (int id : {0, -1, 7}) {
        SCOPED_TRACE(id);
        CVantrelConnection handle(m_session.p, id);
        EXPECT_EQ(handle.GetConnectionName(), entry->GetName());
        // 2627 is SQL Server's error number for a violated primary key or unique constraint. The
        // entry maps it to 104, whereas a handle without an entry answers E_FAIL.
        EXPECT_EQ(handle.MapNativeError(2627), 104);
        std::string owner;
        handle.GetSchemaOwner(owner);
        EXPECT_EQ(owner, "dbo");
        EXPECT_EQ(handle.GetDBUser(), m_db.login());
        EXPECT_EQ(handle.GetDBPassword(), m_db.password());
        EXPECT_EQ(handle.GetConnectString().ToAnsi(), entry->GetConnectString().ToAnsi());
        EXPECT_EQ(handle.QELKEYObjectsExist(), 0);
        // The catalog is written on the entry and read through the handle. It contains the id, so
        // a value left over from the previous round could not pass.
        entry->SetCurrentCatalog("catalog " + std::to_string(id));
        EXPECT_EQ(handle.GetCurrentCatalog(), "catalog " + std::to_string(id));
    }
}

// The connection is chosen by the first two parts of server.database.owner.object: REMOTE.PARTS is
// both the ini section and the name of the new entry, which gets id 1 behind the default entry.
TEST_F(VantrelConnectionTest, AFullyQualifiedNameOpensItsOwnConnectionAndChecksItsObjects) {
    // A second database of its own login, named in the ini by server and database.
    tools::DatabaseSetup setup;
    setup.folder = (m_db.folder() / "second").string();
    setup.catalog = "PARTS";
    setup.login = "parts_user";
    setup.key_file = m_db.setup().key_file;
    const tools::DatabaseSetupResult second = tools::CreateDatabase(setup);
    DefaultEntryWithLogin();
    {
        // The default connection is made first so that the session has its names; the check for
        // VANTREL below shows that the remote connect does not replace them.
        CVantrelConnection home(m_session.p, "QELDefaultConnection");
        ASSERT_TRUE(home.Reconnect());
    }
    UseIni(IniText("", m_db.password().c_str()) +
           "[REMOTE.PARTS]\nCONNECTSTRING=" + second.connect_string + "\nDBUSER=" + second.login +
           "\nDBPASSWORD=" + dbtest::Cipher(second.password) + "\n");

    CVantrelConnection remote(m_session.p, "REMOTE.PARTS.dbo.ELEMENT");
    EXPECT_EQ(remote.GetHandleId(), 1);
    EXPECT_EQ(remote.GetConnectionName(), "REMOTE.PARTS");
    CConnectionBase* entry = m_session->GetDatabaseAccessItem().GetConnectionById(1);
    EXPECT_NE(entry->GetConnectString().ToAnsi().find("User ID=parts_user"), std::string::npos)
        << "the first connect of the new entry happened";
    ASSERT_TRUE(remote.Reconnect());
    EXPECT_EQ(remote.GetADOConnection()->GetDefaultDatabase().ToAnsi(), "PARTS");
    EXPECT_EQ(remote.GetDatabaseName(), "VANTREL") << "the session keeps its own names";
    // The first-use checks ran on the new connection and found the key objects there.
    EXPECT_EQ(LinesWithCode("dw_error.err", 2088), 0);
    EXPECT_EQ(entry->GetKeyObjectsFlag(), 1);
    EXPECT_EQ(ReadFile("errlog.err").find(second.password), std::string::npos);
}

// The OLE DB session opens at its first use, also again after the handle was closed.
TEST_F(VantrelConnectionTest, TheOleDbSessionOpensAtItsFirstUse) {
    DefaultEntryWithLogin();
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    ASSERT_TRUE(handle.Reconnect());
    // The second round starts with a closed handle and no explicit Reconnect, so GetSession itself
    // has to bring the connection and the OLE DB session back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CPrimaryKeys keys;
        // The two null restrictions leave catalog and schema open, so the primary key is looked up
        // by table name alone.
        ASSERT_EQ(keys.Open(handle.GetSession(), nullptr, nullptr, "DEMO_DOCUMENT"), S_OK);
        ASSERT_EQ(keys.MoveNext(), S_OK);
        EXPECT_STREQ(keys.m_szColumnName, "QELKEY");
        // Close runs while keys still holds its rowset, which is released only at the end of the
        // round.
        handle.Close();
    }
}

} // namespace
