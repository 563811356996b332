/*
 * Checks how an MS SQL entry takes its database user, password and connect string from the ini
 * file attached to a session. UseIni rewrites vantrel.ini and hands the session a new IniFile, so
 * one test can run many ini texts against the same entry.
 */
#include "database/connection_base.h"

#include "base/ini_file.h"
#include "base/password_cipher.h"
#include "database/mssql_connection.h"
#include "platform/crypto/key_file.h"
#include "session/vantrel_user.h"
#include "session_on_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using dbtest::Cipher;

class LoginSettingsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::crypto::write_key_file("vantrel.key")); }
    void UseIni(const std::string& text) {
        testsupport::WriteFile("vantrel.ini", text);
        // The text is written before the IniFile is made, so the object cannot start out on the
        // previous case's file.
        m_session->SetIniFile(std::make_unique<IniFile>("vantrel.ini", 1));
    }

    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    CMSSqlConnection m_entry;
};

TEST_F(LoginSettingsTest, TheDatabaseUserAndItsPasswordFromTheIni) {
    struct Case {
        std::string ini;
        int want;
        const char* user;     // after the call; the entry started with "old"
        std::string password; // after the call; the entry started with "old-pw"
    };
    // Section and key names match in either case, blanks before the value are dropped, and a
    // password that is not enciphered is taken as it stands. A password of 100 characters is cut
    // to 79. A blank or missing password keeps the old one and still gives 1, but a blank or
    // missing user gives 0 and changes neither field, even when a password is there.
    const Case kCases[] = {
        {"[_VTLUSR_]\nDBUSER=sa\nDBPASSWORD=  " + Cipher("s3cr;et") + "\n", 1, "sa", "s3cr;et"},
        {"[_vtlusr_]\ndbuser=sa\ndbpassword=" + Cipher("pw") + "\n", 1, "sa", "pw"},
        {"[_VTLUSR_]\nDBUSER=sa\nDBPASSWORD=plain text\n", 1, "sa", "plain text"},
        {"[_VTLUSR_]\nDBUSER=sa\nDBPASSWORD=" + std::string(100, 'p') + "\n", 1, "sa",
         std::string(79, 'p')},
        {"[_VTLUSR_]\nDBUSER=sa\nDBPASSWORD=   \n", 1, "sa", "old-pw"},
        {"[_VTLUSR_]\nDBUSER=sa\n", 1, "sa", "old-pw"},
        {"[_VTLUSR_]\nDBUSER=  \nDBPASSWORD=" + Cipher("pw") + "\n", 0, "old", "old-pw"},
        {"[CONNECT]\nDBUSER=sa\n", 0, "old", "old-pw"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ini);
        UseIni(c.ini);
        // The entry is shared by the cases; without this reset an "sa" left by one case could pass
        // for the result of the next.
        m_entry.SetDBUser("old");
        m_entry.SetDBPassword("old-pw");
        EXPECT_EQ(m_entry.ReadDBUserFromIni(m_session.p), c.want);
        EXPECT_EQ(m_entry.GetDBUser(), c.user);
        EXPECT_EQ(m_entry.GetDBPassword(), c.password);
    }
    EXPECT_EQ(m_entry.ReadDBUserFromIni(nullptr), 0);
    const CComPtr<CVANTRELUser> withoutIni = CVANTRELUser::Create();
    EXPECT_EQ(m_entry.ReadDBUserFromIni(withoutIni.p), 0);
}

TEST_F(LoginSettingsTest, TheConnectStringNamesTheEntry) {
    // The value holds further equals signs and semicolons, so only the first equals sign may split
    // key from value.
    UseIni("[connect]\nconnectstring=Provider=SQLOLEDB;Data Source=srv;Initial Catalog=db\n");
    EXPECT_EQ(m_entry.ReadConnectString(m_session.p), 1);
    EXPECT_EQ(m_entry.GetConnectString().ToAnsi(),
              "Provider=SQLOLEDB;Data Source=srv;Initial Catalog=db");
    EXPECT_EQ(m_entry.GetName(), "Provider=SQLOLEDB;Data Source=srv;Initial Catalog=db");

    UseIni("[CONNECT]\nCOMMANDTIMEOUT=5\n");
    // This read follows a successful one, so the empty string below shows that the old value was
    // removed.
    EXPECT_EQ(m_entry.ReadConnectString(m_session.p), 0);
    EXPECT_EQ(m_entry.GetConnectString().Length(), 0u) << "a missing key empties it";
    EXPECT_EQ(m_entry.ReadConnectString(nullptr), 0);
}

} // namespace
