#include "session/vantrel_user.h"

#include "base/ini_file.h"
#include "database/oracle_connection.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/database_setup.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr HRESULT kAccountExpired = static_cast<HRESULT>(0x50000002);
constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);

CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// Sessions logging in to an Oracle database that the set-up tool made with its demo user, with
// its vantrel.ini (or another ini).
class OracleLoginTest : public testing::Test {
protected:
    void SetUp() override {
        platform::dbserver::DatabaseSetup setup;
        setup.folder = (std::filesystem::current_path() / "db").string();
        setup.oracle = true;
        setup.demo_user = "demo";
        m_made = platform::dbserver::CreateDatabase(setup);
        setenv("VANTREL_KEYFILE", m_made.key_file.c_str(), 1);
    }
    void TearDown() override { unsetenv("VANTREL_KEYFILE"); }
    std::unique_ptr<CVANTRELUser> Session(const std::string& ini) {
        auto session = std::make_unique<CVANTRELUser>();
        session->SetUserInteraction(m_client);
        session->SetIniFile(std::make_unique<IniFile>(ini.c_str(), 1));
        return session;
    }
    HRESULT Login(CVANTRELUser& session, const std::string& user, const std::string& password) {
        session.SetLoginName(platform::com::AnsiToWide(user).c_str());
        session.SetAutoLoginToken(false);
        return session.Login(B(password));
    }
    void Run(const std::string& statement) {
        _ConnectionPtr connection;
        connection.CreateInstance("ADODB.Connection");
        connection->Open(B(m_made.connect_string), B(m_made.login), B(m_made.password),
                         adOptionUnspecified);
        connection->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    platform::dbserver::DatabaseSetupResult m_made;
    CComPtr<testsupport::ScriptedClient> m_client = testsupport::ScriptedClient::Create();
};

TEST_F(OracleLoginTest, TheDemoUserLogsInThroughTheOracleDialect) {
    auto session = Session(m_made.ini_file);
    ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
    EXPECT_TRUE(m_client->Calls().empty());
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"USERID", "demo"},
                                      {"ACTIVE_GROUP", "DEMO"},
                                      {"ALL_GROUPS", "DEMO"}})
        EXPECT_EQ(session->GetEnvironment().get(name).value_or("(unset)"), value) << name;

    CConnectionBase* entry = session->GetDatabaseAccessItem().GetConnectionById(0);
    ASSERT_NE(dynamic_cast<COracleConnection*>(entry), nullptr);
    EXPECT_EQ(entry->GetProviderKind(), CConnectionBase::kProviderOracle);
    EXPECT_EQ(entry->GetDMLObjectsFlag(), 1) << "the journal's objects";
    const std::string server = session->GetDatabaseAccessItem().GetServerName();
    EXPECT_FALSE(server.empty());
    EXPECT_EQ(entry->GetName(), server + "." + m_made.login) << "data source and database user";
    EXPECT_EQ(entry->GetKeyObjectsFlag(), 1);
    EXPECT_FALSE(entry->GetServerVersion().empty());
    std::string owner;
    entry->GetSchemaOwner(owner);
    EXPECT_EQ(owner, m_made.login);
}

TEST_F(OracleLoginTest, LoginResults) {
    Run("INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD, VALID_UNTIL) VALUES (5000, 'expired', "
        "'pw', TO_DATE('20010203','YYYYMMDD'))");
    struct Case {
        const char* user;
        std::string password;
        HRESULT want;
    };
    const Case kCases[] = {
        {"demo", m_made.demo_password, 0},
        {"demo", "wrong", kLoginRefused},
        {"nobody", "", kLoginRefused},
        {"expired", "pw", kAccountExpired},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.user) + " '" + c.password + "'");
        auto session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, c.user, c.password), c.want);
    }
}

TEST_F(OracleLoginTest, TheDatabasePasswordChangesByAlterUser) {
    WriteFile("dbpw.ini", "");
    WriteFile("vantrel.ini", ReadFile(m_made.ini_file) + "\nDBPassWwordFile=dbpw.ini\n");
    {
        auto session = Session("vantrel.ini");
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
        LONG result = 99;
        EXPECT_EQ(session->ChangeDbPassword(B(m_made.password), B("Db-Pw-2"), &result),
                  E_INVALIDARG)
            << "a password Oracle cannot take unquoted";
        EXPECT_EQ(ReadFile("dbpw.ini"), "");
        EXPECT_EQ(session->ChangeDbPassword(B(m_made.password), B("Db_Pw_2"), &result), S_OK);
        EXPECT_EQ(result, 0);
    }
    // The password file names the database user with the new password for the next login.
    const std::string connect = ReadFile(m_made.ini_file);
    WriteFile("next.ini", connect.substr(0, connect.find("[_VTLUSR_]")) + ReadFile("dbpw.ini"));
    auto session = Session("next.ini");
    EXPECT_EQ(Login(*session, "demo", m_made.demo_password), 0);
    EXPECT_EQ(ReadFile("dbpw.ini").find("Db_Pw_2"), std::string::npos);
    auto old = Session(m_made.ini_file);
    EXPECT_EQ(Login(*old, "demo", m_made.demo_password), kLoginRefused)
        << "the server login changed";
}

} // namespace
