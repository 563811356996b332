/*
 * Checks the catalogue lookups and first-use checks of an MS SQL entry against a test database,
 * and the error mapping and quote doubling without one. The fixture opens an ADO connection, and
 * the tests add or remove the procedures and tables that the checks look for. Results come back as
 * return codes, as flags on the entry and as numbered lines in dw_error.err.
 */
#include "database/mssql_connection.h"

#include "dialect_checks.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "session/vantrel_user.h"
#include "session_on_database.h"
#include "support/database_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;

// Counts the lines of "dw_error.err" that carry the code.
int LinesWithCode(int code) {
    return dbtest::LinesWithCode("dw_error.err", code);
}

// An MS SQL entry that records which objects it was asked for.
class RecordingConnection : public CMSSqlConnection {
public:
    int ObjectExists(ISession* session, _Connection* connection, const std::string& name,
                     int kind) override {
        // The name is noted before the call is passed on, so a lookup that fails is recorded as
        // well. The first-use checks reach this override through the virtual call.
        asked.push_back(name);
        return CMSSqlConnection::ObjectExists(session, connection, name, kind);
    }
    std::vector<std::string> asked;
};

class MSSqlConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends the set-up, so Open below is not called on an empty pointer.
        ASSERT_TRUE(SUCCEEDED(m_connection.CreateInstance("ADODB.Connection")));
        m_connection->Open(CComBSTR(m_database.ConnectString()), nullptr, nullptr, -1);
    }
    void Run(const std::string& statement) {
        m_connection->Execute(CComBSTR(statement), nullptr, adCmdText | adExecuteNoRecords);
    }
    // Declares a server procedure in the test database, or removes its declaration.
    void DeclareProcedure(const std::string& name, bool declared = true) {
        // Deleting first keeps a name from being declared twice and is all that is needed to
        // remove it. The name goes into the statement as it is, so it must not contain a quote.
        Run("DELETE FROM server_procedures WHERE name = '" + name + "'");
        if (declared)
            Run("INSERT INTO server_procedures (name) VALUES ('" + name + "')");
    }
    // Creates or drops a table of the system's objects.
    void CreateTable(const std::string& name, bool created = true) {
        // The server has no DROP TABLE IF EXISTS; a table that is not there fails the drop.
        try {
            Run("DROP TABLE " + name);
        } catch (const _com_error&) {
        }
        // The drop above has already run in both cases, so CREATE cannot collide with a table left
        // by an earlier call.
        if (created)
            Run("CREATE TABLE " + name + " (ID int)");
    }
    // Sets up the database with or without all the objects of the first-use checks.
    void SystemObjects(bool present) {
        for (const char* procedure :
             {"qel_generate_qelkey", "qel_dml_exec", "qel_create_key", "tlvr_keygen_vinc"})
            DeclareProcedure(procedure, present);
        CreateTable("QELKEY", present);
        CreateTable("DML_TEMP", present);
    }

    testsupport::TestDatabase m_database;
    _ConnectionPtr m_connection;
    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
};

TEST_F(MSSqlConnectionTest, NewEntryIsEmpty) {
    CMSSqlConnection entry;
    // -1 stands for "no journal row read yet", while the four flags start at 0, the same value
    // they keep when their objects are missing.
    EXPECT_EQ(entry.GetLastJournalID(), -1);
    EXPECT_EQ(entry.GetKeyObjectsFlag(), 0);
    EXPECT_EQ(entry.GetDMLObjectsFlag(), 0);
    EXPECT_EQ(entry.GetCreateKeyProcFlag(), 0);
    EXPECT_EQ(entry.GetKeygenVincProcFlag(), 0);
    EXPECT_EQ(entry.GetName(), "");
    EXPECT_EQ(entry.GetConnectString().Length(), 0u);
    EXPECT_EQ(entry.GetDBUser(), "");
    EXPECT_EQ(entry.GetDBPassword(), "");
    EXPECT_EQ(entry.GetLastErrorText(), "");
    std::string owner;
    entry.GetSchemaOwner(owner);
    EXPECT_EQ(owner, "dbo");
}

TEST_F(MSSqlConnectionTest, ObjectExistsAsksTheCatalogueByKind) {
    Run("CREATE TABLE DOC_LIST (QELKEY numeric(15,5) PRIMARY KEY, NAME varchar(40))");
    Run("CREATE VIEW V_DOC AS SELECT QELKEY, NAME FROM DOC_LIST");
    CMSSqlConnection entry;
    struct Case {
        const char* name;
        int kind;
        int want;
    };
    // Kind 20 finds tables, 23 views and 16 procedures; a name asked for under another kind gives
    // 0, as does kind 21. Names match in either case. The last name would make the condition true
    // for every row if its quote ended the literal, so 0 shows that it is compared as plain text.
    const Case kCases[] = {
        {"DOC_LIST", 20, 1}, {"doc_list", 20, 1},       {"DOC_LIST", 23, 0}, {"V_DOC", 23, 1},
        {"V_DOC", 20, 0},    {"sp_password", 16, 1},    {"DOC_LIST", 16, 0}, {"MISSING", 20, 0},
        {"DOC_LIST", 21, 0}, {"x]') or 1=1 --", 20, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        EXPECT_EQ(entry.ObjectExists(m_session.p, m_connection, c.name, c.kind), c.want);
    }
}

TEST_F(MSSqlConnectionTest, FirstUseChecksReportMissingObjects) {
    SystemObjects(false);
    RecordingConnection entry;
    // The result tells what is missing: -3 for both the procedure and the table, -2 for the table
    // alone, -1 for the procedure alone and 0 for neither. The steps below change one object at a
    // time to reach each value.
    EXPECT_EQ(entry.CheckQELKEYObjects(m_session.p, m_connection), -3);
    EXPECT_EQ(LinesWithCode(2088), 1);
    EXPECT_NE(ReadFile("dw_error.err")
                  .find("Procedure 'qel_generate_qelkey' and Table 'QELKEY' does not exist !"),
              std::string::npos);

    // CheckQELKEYObjects has recorded its own names, which must go before the next comparison.
    entry.asked.clear();
    EXPECT_FALSE(entry.DMLObjektsExist(m_session.p, m_connection));
    EXPECT_EQ(entry.asked, std::vector<std::string>{"qel_dml_exec"})
        << "DML_TEMP is not asked for without the procedure";

    DeclareProcedure("qel_generate_qelkey");
    EXPECT_EQ(entry.CheckQELKEYObjects(m_session.p, m_connection), -2);
    EXPECT_NE(ReadFile("dw_error.err").find("(02087)Table 'qel_generate_qelkey' does not exist !"),
              std::string::npos);

    CreateTable("QELKEY");
    DeclareProcedure("qel_generate_qelkey", false);
    EXPECT_EQ(entry.CheckQELKEYObjects(m_session.p, m_connection), -1);
    EXPECT_EQ(LinesWithCode(2086), 1);

    // The table QELKEY exists at this point but its procedure does not, so the key flag staying 0
    // shows that one of the two is not enough.
    entry.CheckSystemObjects(m_session.p, m_connection);
    EXPECT_EQ(entry.GetKeyObjectsFlag(), 0);
    EXPECT_EQ(entry.GetDMLObjectsFlag(), 0);
    EXPECT_EQ(entry.GetCreateKeyProcFlag(), 0);
    EXPECT_EQ(entry.GetKeygenVincProcFlag(), 0);
}

TEST_F(MSSqlConnectionTest, FirstUseChecksSetTheFlagsOfPresentObjects) {
    SystemObjects(true);
    CMSSqlConnection entry;
    EXPECT_EQ(entry.CheckQELKEYObjects(m_session.p, m_connection), 0);
    EXPECT_TRUE(entry.DMLObjektsExist(m_session.p, m_connection));
    EXPECT_EQ(entry.HasCreateKeyProc(m_session.p, m_connection), 1);
    EXPECT_EQ(entry.HasKeygenVincProc(m_session.p, m_connection), 1);
    entry.CheckSystemObjects(m_session.p, m_connection);
    EXPECT_EQ(entry.GetKeyObjectsFlag(), 1);
    EXPECT_EQ(entry.GetDMLObjectsFlag(), 1);
    EXPECT_EQ(entry.GetCreateKeyProcFlag(), 1);
    EXPECT_EQ(entry.GetKeygenVincProcFlag(), 1);
    // With every object present the checks must not write an error line.
    EXPECT_EQ(ReadFile("dw_error.err"), "");
}

TEST_F(MSSqlConnectionTest, ObjectExistsReportsAFailedQuery) {
    CMSSqlConnection entry;
    // On a closed connection the query itself fails. The answer is then -1, which keeps "could not
    // ask" apart from 0, "not there".
    m_connection->Close();
    EXPECT_EQ(entry.ObjectExists(m_session.p, m_connection, "QELKEY", 20), -1);
    EXPECT_GE(LinesWithCode(2115), 1);
}

TEST(MSSqlConnection, MapNativeError) {
    CMSSqlConnection entry;
    // 0 stays 0 and an unlisted number gives -1. The neighbours 50111 and 50119 give -1 although
    // 50110 and 50120 are mapped, so those are single values, not a range. In the 50200 block the
    // last digit is carried over, as in 50204 to 804, and 50209 is already outside. -547 shows
    // that the sign counts.
    const dbtest::NativeErrorCase kCases[] = {
        {0, 0},       {233, 100},   {515, 101},   {530, 102},   {547, 102},
        {2601, 103},  {2627, 104},  {3604, 105},  {3605, 106},  {8115, 107},
        {50001, 300}, {50002, 301}, {50003, 302}, {50100, 700}, {50101, 701},
        {50110, 701}, {50120, 702}, {50200, 800}, {50204, 804}, {50208, 808},
        {50111, -1},  {50119, -1},  {50209, -1},  {-547, -1},   {1, -1},
    };
    dbtest::ExpectNativeErrorMapping(entry, kCases);
}

TEST(ConnectionBase, ReplaceSingleQuotesDoublesEveryQuote) {
    struct Case {
        const char16_t* text;
        const char16_t* want;
    };
    // Two quotes become four: a pair is not taken as already escaped, so a text must pass through
    // the function only once.
    const Case kCases[] = {{u"a'b", u"a''b"}, {u"ab", u"ab"}, {u"''", u"''''"}, {u"", u""}};
    for (const Case& c : kCases) {
        const CComBSTR text(c.text);
        const CComBSTR doubled = CConnectionBase::ReplaceSingleQuotes(text);
        // An empty CComBSTR may hold a null pointer, from which a std::u16string must not be
        // built.
        EXPECT_EQ(std::u16string(doubled.m_str ? doubled.m_str : u""), c.want);
    }
    EXPECT_EQ(CConnectionBase::ReplaceSingleQuotes(nullptr).Length(), 0u);
}

} // namespace
