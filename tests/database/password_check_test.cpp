#include "base/crypt_key.h"
#include "base/crypt_text.h"
#include "base/password_cipher.h"
#include "session_on_database.h"
#include "user_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using dbtest::B;
using dbtest::Cipher;
using dbtest::LinesWithCode;

// A password check on the login's database connection: each check runs in a fresh session, as a
// login does.
class PasswordCheckTest : public dbtest::ConnectedSession {
protected:
    void SetUp() override {
        ConnectedSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_rows.emplace(Connection());
    }
    int Check(CVANTRELUser& session, const std::string& user, const std::string& typed,
              bool skip = false) {
        return m_entry->CheckPassword(&session, Connection(), B(user), B(typed), skip);
    }

    std::optional<dbtest::UserRows> m_rows;
};

TEST_F(PasswordCheckTest, TypedPasswordsAreComparedAsCipherTexts) {
    const std::string longPassword(32, 'x');
    m_rows->AddUser("ciphered", Cipher("Secret-1"));
    m_rows->AddUser("nopassword", std::nullopt);
    m_rows->AddUser("emptypassword", "");
    m_rows->AddUser("blanks", "   ");
    m_rows->AddUser("long", longPassword);
    struct Case {
        const char* user;
        std::string typed;
        bool skip;
        int want;
    };
    const Case kCases[] = {
        {"ciphered", "Secret-1", false, 0},
        {"CIPHERED", "Secret-1", false, 0},
        {"ciphered", "secret-1", false, -1},
        {"ciphered", "", false, -1},
        {"ciphered", "wrong", true, 0},
        {"nopassword", "", false, 0},
        {"nopassword", "x", false, -1},
        {"emptypassword", "", false, 0},
        {"blanks", "   ", false, -1},
        {"blanks", "", false, -1},
        {"long", longPassword, false, -1},
        {"nobody", "", false, -1},
        {"nobody", "", true, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.user) + " typed '" + c.typed + "'" + (c.skip ? " skip" : ""));
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        EXPECT_EQ(Check(*session, c.user, c.typed, c.skip), c.want);
    }
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    ASSERT_EQ(Check(*session, "CiPhErEd", "Secret-1"), 0);
    EXPECT_EQ(session->GetUserIDRef(), "ciphered") << "the table's spelling";
    EXPECT_EQ(session->GetEnvironment().get("USERID").value_or(""), "ciphered");
    EXPECT_EQ(session->GetUserPasswordRef(), Cipher("Secret-1"));
}

TEST_F(PasswordCheckTest, APlainTextPasswordIsReplacedByItsCipherText) {
    m_rows->AddUser("o'brien", "plain-pw");
    m_rows->AddUser("other", "plain-pw");
    {
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        EXPECT_EQ(Check(*session, "O'BRIEN", "wrong"), -1);
        EXPECT_EQ(session->GetUserPasswordRef(), Cipher("plain-pw"));
    }
    EXPECT_EQ(m_rows->Password("o'brien"), Cipher("plain-pw")) << "written back after a miss too";
    EXPECT_EQ(m_rows->Password("other"), "plain-pw") << "only the user's own row";
    for (int login = 0; login < 2; ++login) {
        SCOPED_TRACE(login);
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        EXPECT_EQ(Check(*session, "o'brien", "plain-pw"), 0);
        EXPECT_EQ(m_rows->Password("o'brien"), Cipher("plain-pw"));
    }
}

TEST_F(PasswordCheckTest, ACipherTextThatCannotBeDecipheredFailsAndIsKept) {
    std::string damaged = Cipher("Secret-1");
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    // A cipher text of another installation's key block. A wrong key still yields a valid
    // padding now and then (about once in 256 keys), and then the text deciphers to noise that
    // no log line reports; the block is chosen so that this installation's key refuses the text.
    std::string foreign;
    for (int seed = 1; foreign.empty(); ++seed) {
        ASSERT_LT(seed, 64) << "no key block whose text this installation's key refuses";
        unsigned char keyBlock[40];
        for (int i = 0; i < 40; ++i)
            keyBlock[i] = static_cast<unsigned char>(i * 7 + seed);
        CCryptKey* key = nullptr;
        ASSERT_EQ(makeCryptKey(&key, keyBlock, sizeof keyBlock), 0);
        char text[80];
        int size = sizeof text;
        ASSERT_EQ(crypt_encrypt_text(key, "Secret-1", 8, text, &size), 0);
        crypt_release(&key);
        char plain[80];
        if (CSWProtect::decipherPwd(text, size, plain, sizeof plain) != 0)
            foreign.assign(text, static_cast<size_t>(size));
    }
    struct Case {
        const char* user;
        std::string stored;
    };
    const Case kCases[] = {{"damaged", damaged}, {"foreign", foreign}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.user);
        m_rows->AddUser(c.user, c.stored);
        const int logged = LinesWithCode("errlog.err", 2200);
        for (const std::string& typed : {std::string("Secret-1"), c.stored}) {
            const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
            EXPECT_EQ(Check(*session, c.user, typed), -1);
        }
        EXPECT_EQ(m_rows->Password(c.user), c.stored) << "never enciphered again";
        EXPECT_EQ(LinesWithCode("errlog.err", 2200), logged + 2);
    }
    EXPECT_EQ(testsupport::ReadFile("errlog.err").find("Secret-1"), std::string::npos);
}

TEST_F(PasswordCheckTest, UserPasswordChanges) {
    const std::string tooLong(32, 'n');
    // The cipher text of the longest password fits the user table's password column.
    const std::string longest(31, 'l');
    struct Case {
        const char* name;
        std::optional<std::string> stored; // the user's password column
        const char* oldPassword;
        const char* newPassword;
        HRESULT want;
        std::optional<std::string> storedAfter;
    };
    const Case kCases[] = {
        {"right old password", Cipher("old-pw"), "old-pw", "new-pw", S_OK, Cipher("new-pw")},
        {"wrong old password", Cipher("old-pw"), "OLD-PW", "new-pw", E_ACCESSDENIED,
         Cipher("old-pw")},
        {"first password", std::nullopt, nullptr, "new-pw", S_OK, Cipher("new-pw")},
        {"empty old password given", Cipher("old-pw"), "", "new-pw", E_ACCESSDENIED,
         Cipher("old-pw")},
        {"password removed", Cipher("old-pw"), "old-pw", "", S_OK, std::nullopt},
        {"longest password", Cipher("old-pw"), "old-pw", longest.c_str(), S_OK, Cipher(longest)},
        {"new password too long", Cipher("old-pw"), "old-pw", tooLong.c_str(), E_INVALIDARG,
         Cipher("old-pw")},
    };
    int user = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string id = "it's user " + std::to_string(++user);
        m_rows->AddUser(id, c.stored, 0, ", CHANGE_PWD", ", '1'");
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        CConnectionBase* entry = LoginEntry(*session);
        ASSERT_NE(entry, nullptr);
        CVantrelConnection handle(session.p, "QELDefaultConnection");
        ASSERT_TRUE(handle.Reconnect());
        ASSERT_EQ(entry->CheckPassword(session.p, handle.GetADOConnection(), B(id),
                                       B(c.oldPassword ? c.oldPassword : ""), false),
                  c.want == E_ACCESSDENIED ? -1 : 0);
        m_client->ClearCalls();

        EXPECT_EQ(handle.ResetChangePasswordFlag(c.oldPassword, c.newPassword), c.want);
        EXPECT_EQ(m_rows->Password(id), c.storedAfter);
        const bool changed = c.want == S_OK;
        EXPECT_EQ(dbtest::Single(Connection(), "SELECT CHANGE_PWD FROM VTL_USER WHERE USERID = " +
                                                   dbtest::Literal(id)),
                  changed ? std::nullopt : std::optional<std::string>("1"));
        EXPECT_EQ(session->GetEnvironment().get("CHANGE_PWD").value_or("(unset)"),
                  changed ? "0" : "(unset)");
        EXPECT_EQ(session->GetEnvironment().isReadonly("CHANGE_PWD"), changed ? 1 : 0);
        EXPECT_EQ(session->GetUserPasswordRef(), c.storedAfter.value_or(""));
        EXPECT_EQ(m_client->CallsOf("MessageBox").size(), c.want == E_INVALIDARG ? 1u : 0u);
    }
}

} // namespace
