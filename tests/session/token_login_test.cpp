// Logins with tokens on both personalities: a restart token logs its user in once, together with
// the job server's start; an automatic-login token logs its own user in; and with every trace on
// no token reaches a file of the working folder or a row of the event log.
#include "session/vantrel_user.h"

#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "session/autologin_marker.h"
#include "session/login_on_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using logintest::B;

// The top bit is clear, so SUCCEEDED() would take this value for a success; the tests compare with
// the exact code instead of asking FAILED().
constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);

// The bool parameter goes straight to LoginOnDatabase and picks the personality, so each TEST_P
// below runs once per value.
class TokenLogin : public logintest::LoginOnDatabase, public testing::WithParamInterface<bool> {
protected:
    TokenLogin() : LoginOnDatabase(GetParam()) {}

    // A session of the demo user logged in with its password.
    CComPtr<CVANTRELUser> Issuer(const std::string& options = "") {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file, options);
        // EXPECT and not ASSERT, because ASSERT needs a void function; after a failed login the
        // session is still returned and the test goes on with it.
        EXPECT_EQ(Login(*session, "demo", m_made.demo_password), S_OK);
        return session;
    }
    // The result of a login under the name with the password and the start options; the user id
    // of the session in userId when it logged in.
    HRESULT LoginWith(const std::string& options, const std::string& name, BSTR password,
                      std::string* userId = nullptr) {
        // A fresh session for each call, so that no leftover of an earlier session decides whether
        // a token still counts.
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file, options);
        session->SetName(platform::com::AnsiToWide(name).c_str());
        const HRESULT result = session->Login(password);
        // Emptied on a refusal, so a user id left from an earlier call cannot satisfy the caller's
        // next check.
        if (userId != nullptr)
            *userId = result == S_OK ? session->GetUserIDRef() : "";
        return result;
    }
    static std::string RestartToken(CVANTRELUser& session) {
        std::string argument;
        EXPECT_EQ(session.BuildRestartArgument(argument), 0);
        // The token has to end the argument: everything behind the last "-restart=", 9 characters
        // long, is taken.
        return argument.substr(argument.rfind("-restart=") + 9);
    }

    const CComBSTR m_marker{session::kAutoLoginMarker};
    const CComBSTR m_noPassword{u""};
};

// One token goes through four logins and their order matters: the first two must leave it unspent,
// the third spends it, and the fourth repeats the third to show that it is gone.
TEST_P(TokenLogin, ARestartTokenLogsItsUserInOnceWithTheJobServersStart) {
    const std::string token = RestartToken(*Issuer("-jobserver"));
    std::string user;
    EXPECT_EQ(LoginWith("-restart=" + token, "OTHER", m_marker), kLoginRefused)
        << "without the job server's start the token changes nothing";
    // With the right password the login succeeds by the password, and the token beside it stays
    // usable for the next line.
    EXPECT_EQ(LoginWith("-restart=" + token, "demo", B(m_made.demo_password), &user), S_OK);
    EXPECT_EQ(user, "demo");
    EXPECT_EQ(LoginWith("-JOBSERVER=START -restart=" + token, "OTHER", m_marker, &user), S_OK);
    EXPECT_EQ(user, "demo") << "the token's user";
    EXPECT_EQ(LoginWith("-JOBSERVER=START -restart=" + token, "OTHER", m_marker), kLoginRefused)
        << "used up";
}

TEST_P(TokenLogin, AnAutomaticLoginTokenLogsItsOwnUserIn) {
    std::string token;
    ASSERT_EQ(Issuer()->GetAutologinID(token), 0);
    std::string changed = token;
    // Swaps the middle character for a different one in every case: an 'A' becomes 'B', anything
    // else becomes 'A'.
    changed[changed.size() / 2] = changed[changed.size() / 2] == 'A' ? 'B' : 'A';
    std::string user;
    EXPECT_EQ(LoginWith("-autologin=" + token, "demo", m_noPassword, &user), S_OK);
    EXPECT_EQ(user, "demo");
    // Unlike a restart token, this one does not replace the given name: for another user it is
    // refused.
    EXPECT_EQ(LoginWith("-autologin=" + token, "OTHER", m_noPassword), kLoginRefused);
    EXPECT_EQ(LoginWith("-autologin=" + changed, "demo", m_noPassword), kLoginRefused);
    EXPECT_EQ(LoginWith("-JOBSERVER=START -restart=" + token, "demo", m_marker), kLoginRefused)
        << "no restart token";
}

TEST_P(TokenLogin, NoTokenReachesAFileOrALogRowWithEveryTraceOn) {
    // The trailing space separates the traces from the option that each use appends.
    const std::string traces =
        "-D_DB_TRACE_=-1 -D_QEL_TEST_=65535 -DINTERVALTASK_TRACE=1 -D_PERF_MASK_=-1 ";
    std::vector<std::string> tokens;
    {
        // The block gives up the issuing session before its tokens are used; only the token texts
        // outlive it.
        CComPtr<CVANTRELUser> issuer = Issuer(traces + "-jobserver");
        std::string token;
        ASSERT_EQ(issuer->GetAutologinID(token), 0);
        tokens.push_back(token);
        issuer->GetApplicationRole()->SetJobServerRunning(true);
        issuer->RestartClient(true);
        // The restart token is visible only in the command sent to the client, whose second
        // argument carries the start options; commands without "-restart=" are skipped.
        for (const auto& call : m_client->CallsOf("Command")) {
            const size_t at = call.args[1].rfind("-restart=");
            if (at != std::string::npos)
                tokens.push_back(call.args[1].substr(at + 9));
        }
        // One automatic-login token and exactly one restart token; ASSERT, because both are
        // indexed below.
        ASSERT_EQ(tokens.size(), 2u) << "the client was asked to restart";
    }
    // Each token is accepted once and refused once, so the traces of both outcomes are on disk
    // before the search.
    EXPECT_EQ(LoginWith(traces + "-autologin=" + tokens[0], "demo", m_noPassword), S_OK);
    EXPECT_EQ(LoginWith(traces + "-autologin=" + tokens[0], "OTHER", m_noPassword), kLoginRefused);
    EXPECT_EQ(LoginWith(traces + "-JOBSERVER=START -restart=" + tokens[1], "X", m_marker), S_OK);
    EXPECT_EQ(LoginWith(traces + "-JOBSERVER=START -restart=" + tokens[1], "X", m_marker),
              kLoginRefused);

    // Puts a zero byte behind each character, as UTF-16 little-endian stores ASCII: "AB" becomes
    // 'A', 0, 'B', 0. This finds a token written as wide text.
    auto wide = [](const std::string& text) {
        std::string bytes;
        for (const char c : text)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        if (!entry.is_regular_file())
            continue;
        const std::string content = testsupport::ReadFile(entry.path().string());
        for (const std::string& token : tokens)
            for (const std::string& form : {token, wide(token)})
                EXPECT_EQ(content.find(form), std::string::npos)
                    << entry.path() << " holds a token";
    }
    // Without this check the search above would also pass if the traces had written nothing at
    // all.
    for (const char* written : {"dbms_log.txt", "errlog.err"})
        EXPECT_TRUE(std::filesystem::exists(written)) << written;
    _RecordsetPtr rows = Admin()->Execute(
        B("SELECT COUNT(*) FROM VTL_LOG WHERE LOG_DATA LIKE '%CCRY%'"), nullptr, adCmdText);
    CComVariant count = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
    // The provider picks the type of a count, so it is converted before lVal is read.
    ASSERT_EQ(count.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(count.lVal, 0);
}

// The generator turns the parameter into the test name's suffix, true into "Oracle" and false into
// "MSSql".
INSTANTIATE_TEST_SUITE_P(Personalities, TokenLogin, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
