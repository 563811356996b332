#include "database/connection_list.h"

#include "base/ini_file.h"
#include "base/password_cipher.h"
#include "database/connection_factory.h"
#include "database/database_access_item.h"
#include "database/mssql_connection.h"
#include "platform/crypto/key_file.h"
#include "session/vantrel_user.h"
#include "session_on_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

using dbtest::Cipher;

// A session whose list holds the default entry and whose access item reads the given ini.
class ConnectionListTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::crypto::write_key_file("vantrel.key"));
        m_list = &m_session->GetConnectionHandles();
        ASSERT_TRUE(
            m_list->AddConnection(std::make_unique<CMSSqlConnection>(), "QELDefaultConnection"));
        m_list->SetServerName("HOME");
        m_list->SetDatabaseName("PLANT");
    }
    void UseIni(const std::string& text) {
        WriteFile("vantrel.ini", text);
        m_session->SetIniFile(std::make_unique<IniFile>("vantrel.ini", 1));
        m_session->GetDatabaseAccessItem().SetIniFile(m_session->GetIniFile());
    }
    int HandleId(const std::string& name) {
        return m_session->GetDatabaseAccessItem().GetOrCreateHandleId(name);
    }

    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    CConnectionList* m_list = nullptr;
};

TEST_F(ConnectionListTest, EntriesByIndexAndName) {
    CConnectionBase* home = m_list->GetConnectionById(0);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(m_list->GetOwner(), m_session.p);
    EXPECT_TRUE(m_list->AddConnection(std::make_unique<CMSSqlConnection>(), "SRV.DB"));
    CConnectionBase* second = m_list->GetConnectionById(1);
    EXPECT_NE(second, home);
    for (int index : {-1, 2, 99})
        EXPECT_EQ(m_list->GetConnectionById(index), home) << index;

    // A name mapped before keeps its index; the new entry is appended but not reachable by name.
    EXPECT_TRUE(m_list->AddConnection(std::make_unique<CMSSqlConnection>(), "SRV.DB"));
    EXPECT_EQ(m_list->GetConnectionCount(), 3);
    EXPECT_EQ(HandleId("SRV.DB.dbo.T"), 1);
}

TEST_F(ConnectionListTest, PrefixOfQualifiedNames) {
    struct Case {
        const char* name;
        const char* prefix;
    };
    const Case kCases[] = {
        {"ELEMENT", "QELDefaultConnection"},
        {"Plant.dbo.ELEMENT", "QELDefaultConnection"},
        {"SRV.Plant.dbo.ELEMENT", "SRV.Plant"},
        {"[Main Server].[Plant 2].dbo.[Document List]", "Main Server.Plant 2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_list->GetServerDatabasePrefix(c.name), c.prefix);
    }
}

TEST_F(ConnectionListTest, NamesOfTheSessionsOwnDatabaseUseTheDefaultEntry) {
    UseIni("[_vtlusr_]\nDBUSER=u\n");
    for (const char* name : {"ELEMENT", "dbo.ELEMENT", "PLANT.dbo.ELEMENT",
                             "HOME.PLANT.dbo.ELEMENT", "QELDefaultConnection"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HandleId(name), 0);
    }
    EXPECT_EQ(m_list->GetConnectionCount(), 1);
}

TEST_F(ConnectionListTest, RemoteNameGetsItsOwnEntryWithConnectStringAndCredentials) {
    const std::string secret = "s3cr'et;pw";
    UseIni("[SRV.DB]\nDBUSER=remote\nDBPASSWORD=  " + Cipher(secret) +
           "\n[OTHER.DB2]\nCONNECTSTRING=Provider=SQLNCLI;Data Source=other\n"
           "[_vtlusr_]\nDBUSER=fallback\nDBPASSWORD=" +
           Cipher("fallback-pw") + "\n");

    const int first = HandleId("SRV.DB.dbo.ELEMENT");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(HandleId("[SRV].[DB].dbo.OTHER_TABLE"), first) << "one entry per server.database";
    CConnectionBase* entry = m_list->GetConnectionById(first);
    EXPECT_EQ(entry->GetName(), "SRV.DB");
    EXPECT_EQ(entry->GetConnectString().ToAnsi(), "Server=SRV;Database=DB");
    EXPECT_EQ(entry->GetDBUser(), "remote");
    EXPECT_EQ(entry->GetDBPassword(), secret);
    EXPECT_EQ(entry->GetProviderKind(), 2);

    // A section with its own connect string but no credentials takes those of _vtlusr_.
    const int second = HandleId("OTHER.DB2.dbo.T");
    EXPECT_EQ(second, 2);
    CConnectionBase* other = m_list->GetConnectionById(second);
    EXPECT_EQ(other->GetConnectString().ToAnsi(), "Provider=SQLNCLI;Data Source=other");
    EXPECT_EQ(other->GetProviderKind(), 3);
    EXPECT_EQ(other->GetDBUser(), "fallback");
    EXPECT_EQ(other->GetDBPassword(), "fallback-pw");

    EXPECT_EQ(ReadFile("errlog.err").find(secret), std::string::npos);
    EXPECT_EQ(ReadFile("dw_error.err").find(secret), std::string::npos);
}

TEST_F(ConnectionListTest, RemoteNameWithoutSettingsOrIniGivesMinusOne) {
    // Before the session has handed its ini file to the access item.
    EXPECT_EQ(HandleId("SRV.DB.dbo.T"), -1);
    UseIni("[ORA.DB]\nDBUSER=scott\nCONNECTSTRING=Provider=MSDAORA;Data Source=orcl\n");
    EXPECT_EQ(HandleId("SRV.DB.dbo.T"), -1) << "no section, no _vtlusr_";
    EXPECT_EQ(m_list->GetConnectionCount(), 1);
    EXPECT_EQ(HandleId("ORA.DB.scott.T"), 1) << "an Oracle provider gets the Oracle dialect";
    EXPECT_EQ(m_list->GetConnectionById(1)->GetProviderKind(), 1);
}

TEST_F(ConnectionListTest, ReadConnectionSettings) {
    UseIni("[_vtlusr_]\nDBUSER=everyone\n[S.D]\nCONNECTSTRING=Server=x\n");
    struct Case {
        const char* prefix;
        bool found;
        const char* user;
        const char* connect;
    };
    const Case kCases[] = {
        {"SRV.DB", true, "everyone", "Server=SRV;Database=DB"},
        {"NODOT", true, "everyone", "Server=;Database=NODOT"},
        {"S.D", true, "everyone", "Server=x"},
        {"A;Provider=MSDAORA.B", true, "everyone", "Server=\"A;Provider=MSDAORA\";Database=B"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.prefix);
        std::string user, password, connect;
        EXPECT_EQ(m_list->ReadConnectionSettings(m_session->GetIniFile(), c.prefix, user, password,
                                                 connect),
                  c.found);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, "");
        EXPECT_EQ(connect, c.connect);
    }
    UseIni("[S.D]\nDBPASSWORD=" + Cipher("pw") + "\n");
    std::string user, password, connect;
    EXPECT_FALSE(
        m_list->ReadConnectionSettings(m_session->GetIniFile(), "S.D", user, password, connect));
    EXPECT_EQ(password, "pw");
    EXPECT_EQ(connect, "Server=S;Database=D");
}

} // namespace
