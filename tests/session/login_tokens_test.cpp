// Login tokens with the token clock in the test's hands: their limits and refusals, the windows
// of automatic-login and restart tokens, the record of restart tokens that lets each be used once
// where it was issued, the key file that must be the owner's alone, the restart argument and the
// client's restart through the scripted client.
#include "session/vantrel_user.h"

#include "base/password_cipher.h"
#include "base/product_identity.h"
#include "session/restart_records.h"
#include "session/token_clock.h"
#include "support/faulted_child.h"
#include "support/log_lines.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::ScriptedClient;

// Ten digits long, so in a token written by hand the two-digit length stands at places 10 and 11
// and the name begins at place 12.
constexpr std::int64_t kStart = 1700000000;
// Global because Now is handed over as a plain function and can carry no state of its own. A test
// moves the time by assigning here.
std::int64_t g_now = kStart;
std::int64_t Now() {
    return g_now;
}

// Each test gets a readable key file in the current folder, a clock that stands still until the
// test moves it, and a scripted client of its own. The helpers write tokens by hand or take them
// from a session.
class LoginTokens : public testing::Test {
protected:
    void SetUp() override {
        // Without the variable the key file and the restart records are looked for in the current
        // folder, so a value left by another test would lead past the key written below.
        unsetenv("VANTREL_KEYFILE");
        std::string key;
        // Counts from 1, so the key holds no NUL byte.
        for (int i = 1; i <= 40; ++i)
            key += static_cast<char>(i);
        testsupport::WriteFile("vantrel.key", key + "Test-Pass-Phrase-2468ACE");
        // Needed before any token is made: with a key file that group or others may read, building
        // and checking tokens both answer -1.
        chmod("vantrel.key", 0600);
        // The clock outlives a test that moved it, so it is set back before the next one uses it.
        g_now = kStart;
        session::SetTokenClock(&Now);
    }
    // Takes the stopped clock out again, so that it does not reach tests of other suites in the
    // same process.
    void TearDown() override { session::SetTokenClock(nullptr); }

    // The token text with its checksum appended.
    static std::string Checked(const std::string& text) {
        // The checksum brings the byte sum to a multiple of 256. For "170000000004demo" the sum is
        // 1009, which leaves 241, so 15 is missing and "0F" is appended.
        unsigned sum = 0;
        // Bytes are added unsigned, as a name may hold characters above 127, which a signed char
        // would subtract.
        for (const char c : text)
            sum += static_cast<unsigned char>(c);
        // Two hex digits and the closing NUL. The outer remainder turns 256 into 0, since "100"
        // would not fit here.
        char checksum[3];
        std::snprintf(checksum, sizeof checksum, "%2.2X", (256 - sum % 256) % 256);
        return text + checksum;
    }
    // Enciphers with the key file that SetUp wrote, so a hand-written text gets past deciphering
    // and meets the checks of its content. The longest text here, 100 characters of name with
    // time, length and checksum, has 114 characters.
    static std::string Cipher(const std::string& plain) {
        char buffer[300] = {};
        EXPECT_EQ(CSWProtect::cipherPwd(plain.c_str(), static_cast<int>(plain.size()), buffer,
                                        sizeof buffer),
                  0);
        return buffer;
    }
    // A session of the user DEMO, its role decided from the options, with the scripted client.
    CComPtr<CVANTRELUser> Session(const char* options = "") {
        // The options go in before InitStartupEnvironment, which already acts on the token
        // arguments among them, and the role is decided last from the command line that results.
        CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        session->SetStartOptions(options);
        session->InitStartupEnvironment();
        session->GetApplicationRole()->Init(session->GetStartOptions().GetCommandLine());
        session->SetUserID(u"DEMO");
        session->SetUserInteraction(m_client);
        return session;
    }
    // The token of a restart argument.
    static std::string TokenOf(const std::string& argument) {
        // Searches from the end, because the options in front may keep a -restart= word of their
        // own. The 10 skipped characters are the blank and "-restart=". An argument without the
        // word gives an empty token.
        const size_t at = argument.rfind(" -restart=");
        return at == std::string::npos ? "" : argument.substr(at + 10);
    }
    // Each call issues a new token and writes its record beside the key file, so calling it
    // changes what CheckRestartToken accepts later.
    std::string RestartToken(CVANTRELUser& session) {
        std::string argument;
        EXPECT_EQ(session.BuildRestartArgument(argument), 0);
        return TokenOf(argument);
    }

    CComPtr<ScriptedClient> m_client = ScriptedClient::Create();
};

// Builds a token for each name and decodes it again at the same second, so only the name decides
// the result. A refused name must leave the caller's token text untouched.
TEST_F(LoginTokens, NamesOfOneTo99CharactersMakeTokens) {
    struct Case {
        const char* name;
        std::optional<std::string> user; // none: null
        int result;
    };
    // The limit of 99 follows from the token's length field, which has two decimal digits. Too
    // long answers -3, while a missing name, an empty one and one of blanks alike answer -1.
    const Case kCases[] = {
        {"a user", "demo", 0},
        {"99 characters", std::string(99, 'n'), 0},
        {"code page 1252", "M\xFCller \x80", 0},
        {"100 characters", std::string(100, 'n'), -3},
        {"empty", "", -1},
        {"blanks", "  \t", -1},
        {"null", std::nullopt, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string token = "unchanged";
        // The null case passes a real null pointer, which must be answered like an empty name.
        ASSERT_EQ(CVANTRELUser::BuildLoginToken(c.user ? c.user->c_str() : nullptr, token),
                  c.result);
        if (c.result != 0) {
            EXPECT_EQ(token, "unchanged");
            continue;
        }
        EXPECT_EQ(token.rfind("CCRY", 0), 0u) << "the cipher's text form";
        EXPECT_LT(token.size(), 300u);
        std::string name;
        EXPECT_EQ(CVANTRELUser::DecodeLoginToken(token.c_str(), 120, name), 0);
        EXPECT_EQ(name, *c.user);
    }
}

// The first two times are the last second that a signed 32-bit time can hold and the one after it.
// All three have ten digits, so the place of the length and the name in the token does not move.
TEST_F(LoginTokens, TokenTimesGoOnAfter2038) {
    for (const std::int64_t now :
         {std::int64_t{2147483647}, std::int64_t{2147483648}, std::int64_t{4102444800}}) {
        g_now = now;
        std::string token;
        ASSERT_EQ(CVANTRELUser::BuildLoginToken("demo", token), 0) << now;
        std::string name;
        EXPECT_EQ(CVANTRELUser::DecodeLoginToken(token.c_str(), 120, name), 0) << now;
        // One second past the 120 allowed: the age must still be reckoned correctly when the time
        // of issue or the present lies beyond 32 bits.
        g_now = now + 121;
        EXPECT_EQ(CVANTRELUser::DecodeLoginToken(token.c_str(), 120, name), -4) << now;
    }
}

// Each text breaks one rule while keeping the others: the tokens meant to fail later carry a
// correct checksum, so that the expected code comes from the rule named.
TEST_F(LoginTokens, TextsThatAreNoFreshTokenAreRefused) {
    const std::string now = std::to_string(kStart);
    std::string wrongChecksum = Checked(now + "04demo");
    // Place 12 is the first letter of the name. "Demo" is as long as "demo", so the length still
    // agrees and only the checksum, reckoned before the change, is wrong.
    wrongChecksum[12] = 'D';
    std::string undecipherable = Cipher(Checked(now + "04demo"));
    // Flips one bit near the end of the cipher text. Which code this gives is left open below,
    // only that it is not 0.
    undecipherable[undecipherable.size() - 3] ^= 1;
    struct Case {
        const char* name;
        std::string token;
        int result;
    };
    // The codes tell the stages apart: -5 no text, -1 no cipher text or a wrong checksum, -2 no
    // usable length, -3 a length that disagrees with the name, -4 a time outside the window.
    // "05demo" gives -3 because the name has four characters. A token from one second in the
    // future is refused, and an age of exactly 120 is still accepted.
    const Case kCases[] = {
        {"empty", "", -5},
        {"blanks", "   ", -5},
        {"plain text", "demo", -1},
        {"a plain token", Checked(now + "04demo"), -1},
        {"cipher text of no token", Cipher("hello world"), -1},
        {"wrong checksum", Cipher(wrongChecksum), -1},
        {"length 00", Cipher(Checked(now + "00demo")), -2},
        {"length ab", Cipher(Checked(now + "abdemo")), -2},
        {"too short for a length", Cipher(Checked("17000")), -2},
        {"length not matching", Cipher(Checked(now + "05demo")), -3},
        {"99 characters", Cipher(Checked(now + "99" + std::string(99, 'n'))), 0},
        {"100 characters", Cipher(Checked(now + "99" + std::string(100, 'n'))), -3},
        {"made a second later", Cipher(Checked(std::to_string(kStart + 1) + "04demo")), -4},
        {"120 seconds old", Cipher(Checked(std::to_string(kStart - 120) + "04demo")), 0},
        {"121 seconds old", Cipher(Checked(std::to_string(kStart - 121) + "04demo")), -4},
        {"a time that is no number", Cipher(Checked("abcdefghij04demo")), -4},
    };
    for (const Case& c : kCases) {
        std::string name = "unchanged";
        EXPECT_EQ(CVANTRELUser::DecodeLoginToken(c.token.c_str(), 120, name), c.result) << c.name;
        // The name is written exactly when the token is accepted, so a caller never sees the name
        // out of a refused token.
        EXPECT_EQ(name != "unchanged", c.result == 0) << c.name;
    }
    std::string name;
    EXPECT_EQ(CVANTRELUser::DecodeLoginToken(nullptr, 120, name), -5);
    EXPECT_NE(CVANTRELUser::DecodeLoginToken(undecipherable.c_str(), 120, name), 0);
    // Passes when no log was written at all, or when the log does not hold the name used in the
    // tokens above.
    EXPECT_FALSE(std::filesystem::exists("errlog.err") &&
                 ReadFile("errlog.err").find("demo") != std::string::npos)
        << "the checks log no token and no name";
}

// The same token is checked at 0, 120 and 121 seconds. That it is accepted twice shows that an
// automatic-login token is not used up by a check, unlike a restart token.
TEST_F(LoginTokens, AnAutomaticLoginTokenServesTwoMinutes) {
    const CComPtr<CVANTRELUser> session = Session();
    std::string token;
    ASSERT_EQ(session->GetAutologinID(token), 0);
    for (const auto& [age, result] : {std::pair{0, 0}, std::pair{120, 0}, std::pair{121, -4}}) {
        g_now = kStart + age;
        std::u16string name;
        EXPECT_EQ(session->CheckAutologinToken(token.c_str(), name), result) << age;
        EXPECT_EQ(name, result == 0 ? u"DEMO" : u"") << age;
    }
    // The substitution function gives such a token.
    g_now = kStart;
    // A substitution without a result becomes an empty text, which the decoding below would refuse
    // with -5 instead of the test failing on a missing value.
    const std::string substituted =
        session->GetSubstFuncListNormal().Substitute(nullptr, "#(AutologinID)").value_or("");
    std::string name;
    EXPECT_EQ(CVANTRELUser::DecodeLoginToken(substituted.c_str(), 120, name), 0) << substituted;
    EXPECT_EQ(name, "DEMO");
}

// Two ends of a restart token's life are tried for each setting: it is used up by its first check,
// and it is refused once it is older than the window.
TEST_F(LoginTokens, ARestartTokenServesOnceWithinTheRestartWindow) {
    struct Case {
        std::optional<const char*> minutes; // TryJobServerRestart_Time; none: unset
        std::int64_t seconds;
    };
    // The setting is in minutes. Unset and negative values give 720 minutes, 43200 seconds. 5 is
    // raised to 10 minutes, 20000 is cut to 10080 minutes, which is seven days, and 60 is taken as
    // it stands.
    const Case kCases[] = {
        {std::nullopt, 43200}, {"5", 600}, {"20000", 604800}, {"-1", 43200}, {"60", 3600},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.minutes.value_or("unset"));
        const CComPtr<CVANTRELUser> session = Session();
        if (c.minutes)
            session->GetEnvironment().put(
                (std::string("TryJobServerRestart_Time=") + *c.minutes).c_str());
        EXPECT_EQ(session->TryJobServerRestart_Time() * std::int64_t{60}, c.seconds);
        const std::string token = RestartToken(*session);
        // An age of exactly the window is still accepted. The clock is not set back between the
        // cases, which does no harm as each token's age counts from its own issue.
        g_now += c.seconds;
        std::u16string name;
        EXPECT_EQ(session->CheckRestartToken(token.c_str(), name), 0);
        EXPECT_EQ(name, u"DEMO");
        // Nothing but the first check has happened since, at the same second, so the refusal comes
        // from the record having been redeemed.
        EXPECT_EQ(session->CheckRestartToken(token.c_str(), name), -4) << "used up";
        // Issued at the moved clock. In the unset case that is 43200 seconds after the start, and
        // the check follows at 86401, one second more than the window allows.
        const std::string late = RestartToken(*session);
        g_now += c.seconds + 1;
        EXPECT_EQ(session->CheckRestartToken(late.c_str(), name), -4) << "too old";
    }
}

TEST_F(LoginTokens, OnlyTheRestartTokensThisInstallationRecordedAreAccepted) {
    const CComPtr<CVANTRELUser> session = Session();
    // Minutes turned into seconds, in 64 bits. With the setting unset this is 43200, so the ages
    // up to 3600 tried below lie well inside it.
    const std::int64_t window = session->TryJobServerRestart_Time() * std::int64_t{60};
    // Beside the key file.
    setenv("VANTREL_KEYFILE", "/etc/vantrel/site.key", 1);
    EXPECT_EQ(session::RestartRecordPath(), "/etc/vantrel/vantrel.restart");
    unsetenv("VANTREL_KEYFILE");
    const std::string path = session::RestartRecordPath();
    EXPECT_EQ(path, "vantrel.restart");

    // A token of the automatic login has the same form, at any age.
    std::string autologin;
    ASSERT_EQ(session->GetAutologinID(autologin), 0);
    // All three ages are inside the restart window, so only the missing record can be the reason
    // for the refusal.
    for (const std::int64_t age : {0, 60, 3600}) {
        g_now = kStart + age;
        std::u16string name;
        EXPECT_EQ(session->CheckRestartToken(autologin.c_str(), name), -4) << age;
    }

    // The record file: the owner's alone, no token in it, old records dropped by each write.
    g_now = kStart;
    // Issuing the token is what creates the record file.
    const std::string first = RestartToken(*session);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(session::ParseRestartRecords(ReadFile(path)).size(), 1u);
    // The first record is now one second too old, so the write that adds the second drops it and
    // the count stays at 1.
    g_now = kStart + window + 1;
    const std::string second = RestartToken(*session);
    const std::string records = ReadFile(path);
    EXPECT_EQ(session::ParseRestartRecords(records).size(), 1u) << records;
    for (const std::string& token : {first, second}) {
        EXPECT_EQ(records.find(token), std::string::npos);
        // Skips the four letters "CCRY" with which cipher texts begin and looks for a stretch of
        // the token itself, so that a token stored in part would be found too.
        EXPECT_EQ(records.find(token.substr(4, 40)), std::string::npos);
    }

    // A record file that others may read, or none at all, accepts no restart token.
    std::u16string name;
    // Adds read permission for the group only. The second token is still fresh and recorded, so
    // the file's mode alone causes the refusal.
    chmod(path.c_str(), 0640);
    EXPECT_EQ(session->CheckRestartToken(second.c_str(), name), -4);
    EXPECT_EQ(testsupport::LogMessages(2),
              std::vector<std::string>{path + " may be read by other users than its owner: "
                                              "restart tokens refused"});
    std::string argument;
    // Without a record the token could not be redeemed, so no argument is built, rather than one
    // whose token is bound to be refused.
    EXPECT_EQ(session->BuildRestartArgument(argument), -1);
    EXPECT_EQ(argument.find("-restart="), std::string::npos);
    // The mode is put right before the file is removed, so the next refusal is due to the missing
    // file and not to its permissions.
    chmod(path.c_str(), 0600);
    std::filesystem::remove(path);
    EXPECT_EQ(session->CheckRestartToken(second.c_str(), name), -4);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a check makes no record file";
}

// A record file that cannot be written whole (a full disk) keeps the records it had.
TEST(RestartRecords, AFailedWriteKeepsTheRecords) {
    testsupport::TempDir dir;
    const std::string keyFile = dir.file("vantrel.key");
    // Only the folder of this path matters: the records lie beside it, and the key file itself is
    // not written here.
    setenv("VANTREL_KEYFILE", keyFile.c_str(), 1);
    const std::string path = session::RestartRecordPath();
    // The time of issue and the window are passed in, so this test needs no token clock.
    ASSERT_TRUE(session::RecordRestartToken("first token", 1000, 600));
    const std::string before = ReadFile(path);
    ASSERT_EQ(session::ParseRestartRecords(before).size(), 1u);
    // The function's yes or no is handed back as 1 or 0. The expected 0 means that the failed
    // write was reported, and the comparison below that the old file was not touched.
    EXPECT_EQ(
        testsupport::AnswerOnAFullDisk(
            10, [] { return session::RecordRestartToken("second token", 1001, 600) ? 1 : 0; }),
        0);
    EXPECT_EQ(ReadFile(path), before);
    // Two seconds old in a window of 600, so accepted. Redeeming takes the record out, which
    // leaves the file without any.
    EXPECT_TRUE(session::RedeemRestartToken("first token", 1002, 600));
    EXPECT_TRUE(session::ParseRestartRecords(ReadFile(path)).empty());
    unsetenv("VANTREL_KEYFILE");
}

// A record is 64 lower-case hex digits, one blank and a decimal time, and any other line is passed
// over.
TEST(RestartRecords, OnlyWellFormedLinesAreRecords) {
    const std::string digest(64, 'a');
    struct Case {
        std::string text;
        std::vector<std::int64_t> times;
    };
    // A last line without a line break counts, and equal digests stay separate records. Times end
    // at 18 digits, since 19 nines would overflow a signed 64-bit number. A carriage return, a
    // second blank or a trailing letter spoils the line.
    const Case kCases[] = {
        {digest + " 1700000000\n" + digest + " 5", {1700000000, 5}},
        {digest + " 999999999999999999\n", {999999999999999999}},
        {digest + " 9999999999999999999\n", {}}, // 19 digits
        {std::string(64, 'A') + " 1\n", {}},
        {digest.substr(1) + " 1\n", {}},
        {digest + "1\n" + digest + "  1\n" + digest + " \n" + digest + " 1x\n", {}},
        {digest + " 1\r\n", {}},
        {"", {}},
    };
    for (const Case& c : kCases) {
        std::vector<std::int64_t> times;
        for (const session::RestartRecord& record : session::ParseRestartRecords(c.text)) {
            EXPECT_EQ(record.digest, digest);
            times.push_back(record.time);
        }
        EXPECT_EQ(times, c.times) << c.text;
    }
}

TEST_F(LoginTokens, AKeyFileOthersMayReadMakesAndAcceptsNoToken) {
    const CComPtr<CVANTRELUser> session = Session();
    std::string token;
    // Made while the key file is still the owner's alone, so that a good token is at hand when the
    // mode changes.
    ASSERT_EQ(session->GetAutologinID(token), 0);
    // The absolute path, as the log line names the file as the variable gives it.
    const std::string key = (std::filesystem::current_path() / "vantrel.key").string();
    setenv("VANTREL_KEYFILE", key.c_str(), 1);
    const std::string line =
        key + " may be read by other users than its owner: login tokens are neither built nor "
              "accepted";
    // Read permission for the group, for others, and for both: each alone must be enough to
    // refuse.
    for (const mode_t mode : {0640, 0604, 0644}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove("errlog.err");
        chmod(key.c_str(), mode);
        std::string built = "unchanged";
        std::string argument;
        std::u16string name;
        EXPECT_EQ(session->GetAutologinID(built), -1);
        EXPECT_EQ(built, "unchanged");
        EXPECT_EQ(session->BuildRestartArgument(argument), -1);
        EXPECT_EQ(session->CheckAutologinToken(token.c_str(), name), -1);
        // One line for each of the three calls above. The log is removed at the start of each
        // round, so the lines of earlier modes do not count.
        EXPECT_EQ(testsupport::LogMessages(2), std::vector<std::string>(3, line));
    }
    chmod(key.c_str(), 0600);
    std::u16string name;
    // The clock has not moved and refused checks use nothing up, so the same token is good again
    // once the mode is.
    EXPECT_EQ(session->CheckAutologinToken(token.c_str(), name), 0);
    unsetenv("VANTREL_KEYFILE");
}

TEST_F(LoginTokens, StartOptionsTakeTokensOnlyForTheirUse) {
    const CComPtr<CVANTRELUser> issuer = Session();
    std::string autologin;
    ASSERT_EQ(issuer->GetAutologinID(autologin), 0);
    const std::string restart = RestartToken(*issuer);
    // A start as the program makes it: the options and the name are set first, because
    // InitStartupEnvironment is the step that takes the tokens from them.
    const auto started = [](const std::string& options) {
        CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        session->SetStartOptions(options.c_str());
        session->SetName(u"DEMO");
        session->InitStartupEnvironment();
        return session;
    };
    // A restart token without the job server's start is left for a start that has it.
    started("-restart=" + restart);
    std::u16string name;
    std::filesystem::remove("errlog.err");
    // With both tokens given, the restart token is taken and the automatic login is reported as
    // ignored. The option is recognised in capitals too.
    started("-JOBSERVER=START -restart=" + restart + " -autologin=" + autologin);
    EXPECT_EQ(testsupport::LogMessages(1),
              std::vector<std::string>{"-autologin=... ignored due to existing arguments: "
                                       "-jobserver=start and restart=... "});
    // The token is zero seconds old, so the refusal is not one of age: its record is gone.
    EXPECT_EQ(issuer->CheckRestartToken(restart.c_str(), name), -4) << "used by the start";
}

TEST_F(LoginTokens, TheRestartArgumentReplacesALastRestartWord) {
    struct Case {
        const char* options;
        bool cut; // the last word is dropped
    };
    // Only a last word with a value is replaced, in any case of letters and with blanks after it.
    // An empty "-restart=" stays, and so does a "-restart=OLD" with another word behind it.
    const Case kCases[] = {
        {"-jobserver=start -x", false},     {"-x -restart=OLD", true},
        {"-x -RESTART=OLD ", true},         {"-x -restart=", false},
        {"-restart=OLD -jobserver", false}, {"", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.options);
        const CComPtr<CVANTRELUser> session = Session(c.options);
        std::string argument;
        ASSERT_EQ(session->BuildRestartArgument(argument), 0);
        std::string line = session->GetStartOptions().GetCommandLine();
        // For "-x -RESTART=OLD " this takes off the last blank, and the cut below leaves "-x", to
        // which the new word is appended.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (c.cut)
            line.erase(line.rfind(' '));
        const std::string token = TokenOf(argument);
        EXPECT_EQ(argument, line + " -restart=" + token);
        std::u16string name;
        EXPECT_EQ(session->CheckRestartToken(token.c_str(), name), 0);
    }
}

TEST_F(LoginTokens, TheClientIsAskedToRestartOnlyWhileTheJobServerRuns) {
    const std::string title = CProductIdentity::GetInstance()->GetFullTitle();
    // Commands as "<command> <argument>", the restart token shown as TOKEN.
    const auto commands = [this] {
        std::vector<std::string> sent;
        for (const auto& call : m_client->CallsOf("Command")) {
            const std::string token = TokenOf(call.args[1]);
            sent.push_back(
                call.args[0] + " " +
                (token.empty()
                     ? call.args[1]
                     : call.args[1].substr(0, call.args[1].size() - token.size()) + "TOKEN"));
        }
        m_client->ClearCalls();
        return sent;
    };
    const CComPtr<CVANTRELUser> session = Session("-jobserver");
    const std::string line =
        std::string(session->GetStartOptions().GetCommandLine()) + " -restart=TOKEN";
    EXPECT_FALSE(session->RestartClient(false));
    EXPECT_TRUE(commands().empty()) << "no job server runs";

    session->GetApplicationRole()->SetJobServerRunning(true);
    for (const bool quitAfter : {false, true}) {
        SCOPED_TRACE(quitAfter);
        // One answer of 0 for each of the two commands, quit and restart.
        for (int i = 0; i < 2; ++i)
            m_client->ScriptNumber("Command", 0);
        EXPECT_TRUE(session->RestartClient(quitAfter));
        // The flag decides the order: set, the restart comes first and the quit carries a 1. Not
        // set, a quit without an argument goes first.
        const std::vector<std::string> want =
            quitAfter ? std::vector<std::string>{"RESTARTVANTREL " + line, "QUITVANTREL 1"}
                      : std::vector<std::string>{"QUITVANTREL ", "RESTARTVANTREL " + line};
        EXPECT_EQ(commands(), want);
    }
    // With the flag set the restart command is the first sent, so its token is the first in the
    // list. It must be one that this session recorded, as the check below redeems it.
    const std::vector<std::string> tokensSent = [&] {
        m_client->ScriptNumber("Command", 0);
        session->RestartClient(true);
        std::vector<std::string> tokens;
        for (const auto& call : m_client->CallsOf("Command"))
            tokens.push_back(TokenOf(call.args[1]));
        m_client->ClearCalls();
        return tokens;
    }();
    std::u16string name;
    EXPECT_EQ(session->CheckRestartToken(tokensSent.at(0).c_str(), name), 0);

    // A client that does not know the command, with and without the version variable.
    const std::string old = "Error while restarting " + title +
                            ": vantrel.exe is to old!!! Version of VANTREL.Exe equal or higher "
                            "then ";
    // The unset variable comes first, because a value once put into the session's environment
    // would stay for the second round. Without it the line names "5.4.3.x".
    for (const std::optional<const char*> version :
         {std::optional<const char*>(), std::optional<const char*>("Version 9.9")}) {
        std::filesystem::remove("errlog.err");
        if (version)
            session->GetEnvironment().put((std::string("VANTREL_Headline_2=") + *version).c_str());
        // The 0 answers the quit, which goes first here, and the -999 answers the restart command
        // as a client does that does not know it.
        m_client->ScriptNumber("Command", 0);
        m_client->ScriptNumber("Command", -999);
        EXPECT_FALSE(session->RestartClient(false));
        EXPECT_EQ(testsupport::LogMessages(1000),
                  std::vector<std::string>{old + version.value_or("5.4.3.x")});
        // Called only to clear the recorded calls, so that the next comparison starts empty.
        commands();
    }

    // No restart argument: no restart command, and the line.
    std::filesystem::remove("errlog.err");
    // A key file the group may read makes BuildRestartArgument fail. The quit is still sent, but
    // no restart command.
    chmod("vantrel.key", 0640);
    EXPECT_FALSE(session->RestartClient(true));
    chmod("vantrel.key", 0600);
    EXPECT_EQ(commands(), std::vector<std::string>{"QUITVANTREL 1"});
    EXPECT_EQ(testsupport::LogMessages(1000),
              std::vector<std::string>{"VantrelUser: Error while restarting " + title +
                                       ": could build Restart-Argument."});

    // Without a callback nothing can be asked.
    session->SetUserInteraction(nullptr);
    // The job server still counts as running, so the missing callback is what makes the answer
    // false.
    EXPECT_FALSE(session->RestartClient(false));
}

} // namespace
