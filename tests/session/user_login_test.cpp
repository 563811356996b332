/*
 * Logs sessions in to a database made by the set-up tool and checks what the login returns, what
 * it leaves in the session and what it changes in the database. The tests take two routes: the
 * session under test logs in and changes passwords, while Admin() reads and writes the user rows
 * directly, so stored values are not judged by the code that wrote them. Expected passwords are
 * built with the same cipher that the product uses. The two password tests close one session and
 * log in with a new one, since the change has to outlive the session that made it.
 */
#include "session/vantrel_user.h"

#include "base/password_cipher.h"
#include "database/connection_base.h"
#include "database/user_rows.h"
#include "login_on_database.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

using dbtest::Literal;
using logintest::B;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Success is 0 and these codes are positive, so SUCCEEDED() would accept them; the tests compare
// exact values.
constexpr HRESULT kNoConnectionInformation = static_cast<HRESULT>(0x50000001);
constexpr HRESULT kAccountExpired = static_cast<HRESULT>(0x50000002);
constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);

// Gives the form in which a password is stored. The comparisons rely on equal passwords giving
// equal texts, and the zeroed buffer keeps the result terminated.
std::string Cipher(const std::string& password) {
    char buffer[128] = {};
    CSWProtect::cipherPwd(password.c_str(), static_cast<int>(password.size()), buffer,
                          sizeof buffer);
    return buffer;
}

// Sessions logging in to a database that the set-up tool made with its demo user, with its
// vantrel.ini (or another ini).
class UserLoginTest : public logintest::LoginOnDatabase {
protected:
    // Reads the row past the session under test. A database NULL arrives as a variant that is no
    // string and becomes nullopt, which keeps it apart from an empty password.
    std::optional<std::string> StoredPassword(const std::string& user) {
        _RecordsetPtr rows = Admin()->Execute(
            B("SELECT PASSWORD FROM VTL_USER WHERE USERID = " + Literal(user)), nullptr, adCmdText);
        const CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
        if (value.vt != VT_BSTR)
            return std::nullopt;
        return platform::com::BstrToAnsi(value.bstrVal);
    }
    // A user in the demo group (a user without an active group has no configuration profile).
    void AddUser(const std::string& user, const std::optional<std::string>& password,
                 const std::string& columns = "", const std::string& values = "") {
        // The extra columns and values are pasted into the statement as they are, so both must
        // start with a comma and match in number, such as ", VALID_UNTIL" with ", '2001-02-03'". A
        // password of nullopt is stored as NULL.
        Run("INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD, ACTIVE_GROUP" + columns +
            ") VALUES (" + std::to_string(m_nextKey++) + ", " + Literal(user) + ", " +
            Literal(password) + ", (SELECT QELKEY FROM USER_GROUP WHERE GROUPID = 'DEMO')" +
            values + ")");
    }

    // Goes up with every added user, so that the rows of one test get different keys: 5000, 5001
    // and so on.
    int m_nextKey = 5000;
};

TEST_F(UserLoginTest, TheDemoUserLogsInWithItsUserAndGroupData) {
    auto session = Session(m_made.ini_file);
    // The name is given in capitals; the environment below must hold "demo", the spelling of the
    // user's row.
    ASSERT_EQ(Login(*session, "DEMO", m_made.demo_password), 0);
    // A login that succeeds shows the user no message and asks nothing.
    EXPECT_TRUE(m_client->Calls().empty());
    QELENV& environment = session->GetEnvironment();
    const std::pair<const char*, const char*> kWant[] = {
        {"USERID", "demo"},       {"FULL_USERNAME", "Demo User"},
        {"ACTIVE_GROUP", "DEMO"}, {"ADDITIONAL_GROUPS", "DEMO"},
        {"ALL_GROUPS", "DEMO"},   {"CHANGE_PWD", ""},
        {"VALID_UNTIL_USER", ""}, {"VALID_UNTIL_GROUP", ""},
    };
    for (const auto& [name, value] : kWant)
        EXPECT_EQ(environment.get(name).value_or("(unset)"), value) << name;
    // The session keeps the password in its ciphered form, not as it was typed.
    EXPECT_EQ(session->GetUserPasswordRef(), Cipher(m_made.demo_password));

    CVantrelConnection* connection = session->GetDefaultConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->IsConnected(), 1);
    CDatabaseAccessItem& access = session->GetDatabaseAccessItem();
    EXPECT_EQ(access.GetDatabaseName(), "VANTREL");
    EXPECT_EQ(access.GetServerName(), (std::filesystem::current_path() / "db").string());
    EXPECT_EQ(access.GetIniFile(), session->GetIniFile());
    CConnectionBase* entry = access.GetConnectionById(0);
    // The connection's name is the server name and the database name joined by a dot.
    EXPECT_EQ(entry->GetName(), (std::filesystem::current_path() / "db").string() + ".VANTREL");
    EXPECT_FALSE(entry->GetServerVersion().empty());
    EXPECT_EQ(entry->GetDMLObjectsFlag(), 1);
}

TEST_F(UserLoginTest, LoginResults) {
    // Stored unciphered, unlike the others, to show that the login accepts such a row and then
    // ciphers it.
    AddUser("plain", "plain-pw");
    AddUser("d'arcy", Cipher("quote-pw"));
    AddUser("nopassword", std::nullopt);
    AddUser("expired", Cipher("pw"), ", VALID_UNTIL", ", '2001-02-03'");
    struct Case {
        const char* user;
        std::string password;
        bool token;
        HRESULT want;
    };
    // The order matters for "plain": its first login replaces the stored text and the second has
    // to work with the replacement. With the token flag a wrong password is accepted, but an
    // unknown user is still refused. A NULL password matches the empty one only. For "expired" the
    // right password reports the expiry and a wrong one just a refusal, so the password is judged
    // first.
    const Case kCases[] = {
        {"demo", m_made.demo_password, false, 0},
        {"demo", "wrong", false, kLoginRefused},
        {"demo", "", false, kLoginRefused},
        {"demo", "wrong", true, 0},
        {"nobody", "", true, kLoginRefused},
        {"plain", "plain-pw", false, 0},
        {"plain", "plain-pw", false, 0},
        {"d'arcy", "quote-pw", false, 0},
        {"D'ARCY", "wrong", false, kLoginRefused},
        {"nopassword", "", false, 0},
        {"nopassword", "x", false, kLoginRefused},
        {"expired", "pw", false, kAccountExpired},
        {"expired", "wrong", false, kLoginRefused},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.user) + " '" + c.password + "'" + (c.token ? " token" : ""));
        // Each case gets its own session, so the outcome of one login cannot colour the next.
        auto session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, c.user, c.password, c.token), c.want);
    }
    EXPECT_EQ(StoredPassword("plain"), Cipher("plain-pw")) << "replaced at the first login";
    // A login with an empty password must not write one into the row.
    EXPECT_EQ(StoredPassword("nopassword"), std::nullopt);
    // Neither the accepted nor the ciphered password may show up in the error log.
    EXPECT_EQ(ReadFile("errlog.err").find("plain-pw"), std::string::npos);
    EXPECT_EQ(ReadFile("errlog.err").find("quote-pw"), std::string::npos);
}

TEST_F(UserLoginTest, NoConnectStringEndsTheLoginBeforeTheDatabase) {
    // The ini names a database user but gives no connect string, so the login has to stop before
    // it opens a connection.
    WriteFile("vantrel.ini", "[_VTLUSR_]\nDBUSER=" + m_made.login + "\n");
    auto session = Session("vantrel.ini");
    EXPECT_EQ(Login(*session, "demo", m_made.demo_password), kNoConnectionInformation);
    EXPECT_EQ(session->GetDefaultConnection(), nullptr);
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = session->GetUtexText("GUI1458");
    // GetUtexText hands back the id itself when it has no text for it; in that case the built-in
    // German sentence with the product name is expected.
    EXPECT_EQ(boxes[0].args[0], text != "GUI1458"
                                    ? text
                                    : session->GetProductInfo(1) +
                                          " konnte keine Verbindungsinformationen ermitteln.");
}

TEST_F(UserLoginTest, TheUserChangesItsPassword) {
    const std::string first = m_made.demo_password;
    {
        auto session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*session, "demo", first), 0);
        // 99 is none of the expected outcomes, so a result that was never written would be
        // noticed.
        LONG result = 99;
        // The HRESULT only says that the call ran; whether the password changed is in the result,
        // -1 for a wrong old password and 0 for a change.
        EXPECT_EQ(session->ChangePassword(B("wrong"), B("Changed-1"), &result), S_OK);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(session->ChangePassword(B(first), B("Changed-1"), &result), S_OK);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(session->GetEnvironment().get("CHANGE_PWD").value_or(""), "0");
        // The call returns S_OK without a place for the result, yet the 40 characters are not
        // stored: the row read below still holds "Changed-1".
        EXPECT_EQ(session->ChangePassword(B("Changed-1"), B(std::string(40, 'x')), nullptr), S_OK);
    }
    EXPECT_EQ(StoredPassword("demo"), Cipher("Changed-1"));
    // The old password has to fail and the new one to work, each in a new session that reads the
    // row again.
    for (const auto& [password, want] :
         {std::pair<std::string, HRESULT>{first, kLoginRefused}, {"Changed-1", 0}}) {
        auto session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, "demo", password), want) << password;
    }
}

TEST_F(UserLoginTest, TheDatabasePasswordChangesWithItsPasswordFile) {
    {
        auto session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
        LONG result = 0;
        EXPECT_EQ(session->ChangeDbPassword(B(m_made.password), B("Db-Pw-2"), &result), S_OK);
        // Nothing has changed at this point, which the second block depends on: it gives the same
        // old password again.
        EXPECT_EQ(result, -2) << "no password file configured";
        // Here the result pointer is required, unlike in ChangePassword, which accepts null.
        EXPECT_EQ(session->ChangeDbPassword(B(m_made.password), B("Db-Pw-2"), nullptr), E_POINTER);
    }
    // Returns the ini to use from here on, one that has a password file configured.
    const std::string ini = UsePasswordFile();
    {
        auto session = Session(ini);
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
        LONG result = 99;
        EXPECT_EQ(session->ChangeDbPassword(B(m_made.password), B("Db-Pw-2"), &result), S_OK);
        EXPECT_EQ(result, 0);
    }
    // The password file names the database user with the new password for the next login.
    auto session = SessionAfterPasswordChange();
    EXPECT_EQ(Login(*session, "demo", m_made.demo_password), 0);
    // The file must let the next login in without showing the new password in plain text.
    EXPECT_EQ(ReadFile("dbpw.ini").find("Db-Pw-2"), std::string::npos);
}

} // namespace
