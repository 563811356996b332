// Passwords are texts of code page 1252, on both personalities: a new password (the user's own or
// the database's) with a character the code page lacks is refused with a message naming the rule,
// the old password stays, and at the login such a password never matches, not even a stored
// password whose characters became '?'.
#include "session/vantrel_user.h"

#include "base/password_cipher.h"
#include "database/user_rows.h"
#include "login_on_database.h"
#include "platform/com/code_page.h"
#include "support/log_lines.h"
#include "support/refusing_trigger.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using dbtest::Literal;
using logintest::B;

constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);

std::string Cipher(const std::string& password) {
    char buffer[128] = {};
    CSWProtect::cipherPwd(password.c_str(), static_cast<int>(password.size()), buffer,
                          sizeof buffer);
    return buffer;
}

struct Case {
    const char* name;
    std::u16string password;
};

const Case kOutsideTheCodePage[] = {
    {"Cyrillic", u"\u043F\u0430\u0440\u043E\u043B\u044C"},
    {"Japanese", u"\u30D1\u30B9\u30EF\u30FC\u30C9"},
    {"one Greek letter among Latin ones", u"Pass\u03A9word"},
    {"a character beyond 16 bits", u"Key\U0001F511"},
};

class UserPasswordsTest : public logintest::LoginOnDatabase,
                          public testing::WithParamInterface<bool> {
protected:
    UserPasswordsTest() : LoginOnDatabase(GetParam()) {}

    std::string StoredPassword() {
        return dbtest::Single(Admin(), "SELECT PASSWORD FROM VTL_USER WHERE USERID = 'demo'")
            .value_or("(null)");
    }
    HRESULT LoginAsDemo(const CComBSTR& password) {
        auto session = Session(m_made.ini_file);
        session->SetName(u"demo");
        return session->Login(password);
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, UserPasswordsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(UserPasswordsTest, ANewPasswordOutsideTheCodePageIsRefusedAndTheOldOneStays) {
    const std::string stored = StoredPassword();
    for (const Case& c : kOutsideTheCodePage) {
        auto session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0) << c.name;
        const size_t boxes = m_client->CallsOf("MessageBox").size();
        const CComBSTR typed(c.password.c_str());
        LONG result = 99;
        EXPECT_EQ(session->ChangePassword(B(m_made.demo_password), typed, &result), S_OK);
        EXPECT_EQ(result, -1) << c.name;
        // The database password keeps the same rule; no password file is needed to refuse it.
        result = 99;
        EXPECT_EQ(session->ChangeDbPassword(B(m_made.password), typed, &result), S_OK);
        EXPECT_EQ(result, -1) << c.name;
        const auto messages = m_client->CallsOf("MessageBox");
        ASSERT_EQ(messages.size(), boxes + 2) << c.name << ": one message per refusal";
        for (size_t i = boxes; i < messages.size(); ++i) {
            EXPECT_NE(messages[i].args[0].find("a password holds only characters of code page "
                                               "1252"),
                      std::string::npos)
                << c.name << ": " << messages[i].args[0];
            EXPECT_NE(messages[i].args[0].find("The password was not changed."), std::string::npos)
                << c.name << ": " << messages[i].args[0];
        }
        EXPECT_EQ(StoredPassword(), stored) << c.name;
        EXPECT_EQ(LoginAsDemo(typed), kLoginRefused) << c.name;
        EXPECT_EQ(LoginAsDemo(B(platform::com::WideToAnsi(c.password))), kLoginRefused) << c.name;
    }
    EXPECT_EQ(LoginAsDemo(B(m_made.demo_password)), 0);
    EXPECT_EQ(testsupport::ReadFile("errlog.err").find(m_made.demo_password), std::string::npos);
}

TEST_P(UserPasswordsTest, AnOldPasswordOutsideTheCodePageIsAWrongOne) {
    // A stored password whose characters became '?', as a password once became on its way in.
    Run("UPDATE VTL_USER SET PASSWORD = " + Literal(Cipher("??????")) + " WHERE USERID = 'demo'");
    auto session = Session(m_made.ini_file);
    ASSERT_EQ(Login(*session, "demo", "??????"), 0) << "question marks are letters of their own";
    LONG result = 99;
    EXPECT_EQ(session->ChangePassword(CComBSTR(u"\u043F\u0430\u0440\u043E\u043B\u044C"),
                                      B("Changed-1"), &result),
              S_OK);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(StoredPassword(), Cipher("??????"));
}

TEST_P(UserPasswordsTest, APasswordOutsideTheCodePageNeverLogsIn) {
    for (const Case& c : kOutsideTheCodePage) {
        // The stored password is the typed one with '?' for each character the code page lacks.
        const std::string lossy = platform::com::WideToAnsi(c.password);
        Run("UPDATE VTL_USER SET PASSWORD = " + Literal(Cipher(lossy)) + " WHERE USERID = 'demo'");
        EXPECT_EQ(LoginAsDemo(CComBSTR(c.password.c_str())), kLoginRefused) << c.name;
        EXPECT_EQ(LoginAsDemo(B(lossy)), 0) << c.name << ": the text stored logs in as it is";
    }
}

// A change the password check or the database refuses is said in the error log with its reason,
// never with a password, and the stored password stays.
TEST_P(UserPasswordsTest, ARefusedChangeIsLoggedWithItsReason) {
    const std::string stored = StoredPassword();
    struct Case {
        const char* name;
        const char* old; // null: the user's own
        bool refused;    // the database refuses the write
        const char* reason;
    } const kCases[] = {
        {"wrong old password", "Wrong-1", false, "the old password does not fit"},
        {"refused write", nullptr, true, "refused by the test"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse",
                                                       "BEFORE UPDATE ON VTL_USER"),
                      SQLITE_OK);
        }
        std::remove("errlog.err");
        auto session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
        LONG result = 0;
        EXPECT_EQ(session->ChangePassword(B(c.old != nullptr ? c.old : m_made.demo_password),
                                          B("Changed-1"), &result),
                  S_OK);
        EXPECT_NE(result, 0);
        const std::vector<std::string> lines = testsupport::LogMessages(2200);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(c.reason) != std::string::npos;
        })) << testing::PrintToString(lines);
        const std::string log = testsupport::ReadFile("errlog.err");
        EXPECT_EQ(log.find("Changed-1"), std::string::npos) << log;
        EXPECT_EQ(log.find(m_made.demo_password), std::string::npos) << log;
        EXPECT_EQ(StoredPassword(), stored);
    }
}

} // namespace
