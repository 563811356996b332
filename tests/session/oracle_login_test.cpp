/*
 * Logs sessions in to an Oracle database through the fixture and checks the result codes, what the
 * login leaves in the environment and connection list, and the change of the database password.
 * Two accounts are in play: the application's user "demo", whose row is in VTL_USER, and the
 * database user in m_made.login, under which the connection itself is made. The password test
 * changes only the second one, so the demo user's own password works before and after it.
 */
#include "session/vantrel_user.h"

#include "database/oracle_connection.h"
#include "login_on_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using logintest::B;
using testsupport::ReadFile;

// Both codes have the top bit clear, so FAILED() is false for them. A caller must compare the
// result with 0 or with the code itself.
constexpr HRESULT kAccountExpired = static_cast<HRESULT>(0x50000002);
constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);

// Sessions logging in to an Oracle database that the set-up tool made with its demo user, with
// its vantrel.ini (or another ini).
class OracleLoginTest : public logintest::LoginOnDatabase {
protected:
    OracleLoginTest() : LoginOnDatabase(true) {}
};

TEST_F(OracleLoginTest, TheDemoUserLogsInThroughTheOracleDialect) {
    auto session = Session(m_made.ini_file);
    ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
    EXPECT_TRUE(m_client->Calls().empty());
    // A variable that is missing shows as "(unset)" in the failure text, which keeps it apart from
    // one that is set but empty.
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"USERID", "demo"},
                                      {"ACTIVE_GROUP", "DEMO"},
                                      {"ALL_GROUPS", "DEMO"}})
        EXPECT_EQ(session->GetEnvironment().get(name).value_or("(unset)"), value) << name;

    CConnectionBase* entry = session->GetDatabaseAccessItem().GetConnectionById(0);
    // The cast also yields null when there is no entry at all, so this one assertion guards the
    // uses of the pointer below.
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
    // The row has a matching password and an end date in 2001, so the expiry alone decides the
    // result of its login.
    Run("INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD, VALID_UNTIL) VALUES (5000, 'expired', "
        "'pw', TO_DATE('20010203','YYYYMMDD'))");
    struct Case {
        const char* user;
        std::string password;
        HRESULT want;
    };
    // A wrong password and an unknown user give the same code, so the result does not tell which
    // of the two was at fault.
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
    const std::string ini = UsePasswordFile();
    {
        auto session = Session(ini);
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
        // Starts at a value other than 0, so that the check for 0 below cannot pass on an
        // untouched variable.
        LONG result = 99;
        EXPECT_EQ(session->ChangeDbPassword(B(m_made.password), B("Db-Pw-2"), &result),
                  E_INVALIDARG)
            << "a password Oracle cannot take unquoted";
        // The refused change must leave nothing in the password file. The two attempts differ only
        // in hyphens against underscores.
        EXPECT_EQ(ReadFile("dbpw.ini"), "");
        EXPECT_EQ(session->ChangeDbPassword(B(m_made.password), B("Db_Pw_2"), &result), S_OK);
        EXPECT_EQ(result, 0);
    }
    // The password file names the database user with the new password for the next login.
    auto session = SessionAfterPasswordChange();
    EXPECT_EQ(Login(*session, "demo", m_made.demo_password), 0);
    // The file must not hold the new password as readable text.
    EXPECT_EQ(ReadFile("dbpw.ini").find("Db_Pw_2"), std::string::npos);
    auto old = Session(m_made.ini_file);
    // The demo password is right here, yet the code is kLoginRefused: it also covers a database
    // login that fails.
    EXPECT_EQ(Login(*old, "demo", m_made.demo_password), kLoginRefused)
        << "the server login changed";
}

} // namespace
