/*
 * Checks the application object that logs users in and hands out sessions: the version it reports,
 * the failure codes it returns and the lines it leaves in the error log. The first tests use
 * CVantrelApplication directly, while the later ones run once per personality on a database of
 * their fixture and go through GetUser. The product identity is shared by the whole process, and a
 * version query may change its text, so the order of setting, querying and reading matters. Log
 * checks read errlog.err in the working directory, where lines add up until the file is removed.
 */
#include "session/vantrel_application.h"

#include "application_on_database.h"
#include "base/error_log.h"
#include "base/product_identity.h"
#include "platform/com/module_lock.h"
#include "script/builtin_variables.h"
#include "script/qelenv.h"
#include "session/vantrel_user.h"
#include "support/disk_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using logintest::B;
using testsupport::ReadFile;

// A value such as 0xD0000004 does not fit a signed 32-bit HRESULT, and putting it into a braced
// table unconverted would be a narrowing error, so the codes are taken unsigned and cast.
constexpr HRESULT Code(std::uint32_t value) {
    return static_cast<HRESULT>(value);
}

// Takes over the string and frees it after the copy, so a BSTR may be passed here once and not
// used again.
std::string Text(BSTR text) {
    std::string ansi = platform::com::BstrToAnsi(text);
    SysFreeString(text);
    return ansi;
}

TEST(VantrelApplicationTest, OnlyTheWordWebSetsBit31) {
    struct Case {
        const char* options;
        HRESULT want;
    };
    // The word may have any case, leading blanks or quotes around it, but nothing attached to it:
    // "-web=1" and "(-web)" do not count. Setting bit 31 turns 0x50000004 into 0xD0000004; null
    // options behave like empty ones.
    const Case kCases[] = {
        {"-x -WEB", Code(0xD0000004)},     {"  -web", Code(0xD0000004)},
        {"-a \"-Web\"", Code(0xD0000004)}, {"-webserver", Code(0x50000004)},
        {"x-web", Code(0x50000004)},       {"-web=1", Code(0x50000004)},
        {"-x (-web)", Code(0x50000004)},   {"", Code(0x50000004)},
        {nullptr, Code(0x50000004)},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CVantrelApplication::WebFailureCode(Code(0x50000004), c.options), c.want)
            << (c.options ? c.options : "(null)");
}

TEST(VantrelApplicationTest, VersionIsTheFileVersionAndSetsTheProductVersionTextOnce) {
    CProductIdentity* identity = CProductIdentity::GetInstance();
    // A recognisable text, so the checks below can tell whether a query replaced it. The refused
    // query with a null pointer must not count as the object's first call.
    identity->SetVersionText("before");
    CComPtr<CVantrelApplication> application(new CVantrelApplication());
    EXPECT_EQ(application->get_Version(nullptr), E_POINTER);
    EXPECT_EQ(identity->GetVersionText(), "before");
    BSTR version = nullptr;
    ASSERT_EQ(application->get_Version(&version), S_OK);
    EXPECT_EQ(Text(version), "5,7,1,22");
    EXPECT_EQ(identity->GetVersionText(), "Version 5.7.1.0 (14.01.2009)");
    identity->SetVersionText("later");
    ASSERT_EQ(application->get_Version(&version), S_OK);
    EXPECT_EQ(Text(version), "5,7,1,22");
    EXPECT_EQ(identity->GetVersionText(), "later") << "only the object's first call sets it";
}

// One release has three version numbers, each shown in its own place from the first line the
// process writes on: the module's file version by the version query, the product version in the
// version text (the error log's header), the identity's major and minor number in the version
// number text and the version variables.
TEST(VantrelApplicationTest, EachFormShowsItsVersion) {
    CProductIdentity* identity = CProductIdentity::GetInstance();
    const std::string beforeQuery = identity->GetVersionText();
    // Logged before the application object exists, so the header shows the version text as it
    // stands without a version query.
    errplog(1, "first line");
    const std::string log = ReadFile("errlog.err");
    // Drops the first 24 characters of the header line and keeps the rest up to the line end. With
    // fewer than 24 characters in the log, substr throws and the test fails here.
    const std::string header = log.substr(24, log.find('\n') - 24);
    CComPtr<CVantrelApplication> application(new CVantrelApplication());
    BSTR version = nullptr;
    ASSERT_EQ(application->get_Version(&version), S_OK);
    QELENV env;
    // With major number 5 and minor number 70 the variables come out as "5.70", "5", "570" and
    // "70".
    env_setbuiltins(env);
    // Text(version) frees the string, so the table converts it a single time and keeps the copy.
    struct Case {
        const char* form;
        std::string shown;
        std::string want;
    } const kCases[] = {
        {"version text before any query", beforeQuery, "Version 5.7.1.0 (14.01.2009)"},
        {"error log header", header.substr(0, header.find(", Exe: ")),
         " :(-----)Quendarix!, Version 5.7.1.0 (14.01.2009)"},
        {"file version", Text(version), "5,7,1,22"},
        {"version text after the query", identity->GetVersionText(),
         "Version 5.7.1.0 (14.01.2009)"},
        {"version number text", identity->GetVersionNumberText(), "5.70"},
        {"_VTLVER", env.get("_VTLVER").value_or(""), "5.70"},
        {"_VTLHVER", env.get("_VTLHVER").value_or(""), "5"},
        {"_VTLXVER", env.get("_VTLXVER").value_or(""), "570"},
        {"_VTLLVER", env.get("_VTLLVER").value_or(""), "70"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.shown, c.want) << c.form;
}

class GetUserTest : public logintest::ApplicationOnDatabase {};

TEST_P(GetUserTest, ANullOutPointerIsRefusedWithoutALogLine) {
    CComPtr<IVantrelApplication> application = NewApplication();
    ASSERT_TRUE(application);
    // Name, password and options are good ones, which leaves the null pointer as the reason for
    // the refusal.
    EXPECT_EQ(application->GetUser(B("demo"), B(m_made.demo_password), B(Options()), nullptr),
              E_POINTER);
    EXPECT_FALSE(std::filesystem::exists("errlog.err")) << ReadFile("errlog.err");
}

TEST_P(GetUserTest, ALoginGivesANewWorkingSessionEachTime) {
    // Replaced by a text no release has, so finding the real version text after the logins shows
    // that it was set on the way.
    CProductIdentity::GetInstance()->SetVersionText("unset");
    CComPtr<IVantrelApplication> application = NewApplication();
    ASSERT_TRUE(application);
    CComPtr<IVantrelUser> first = DemoSession(*application, "-t");
    CComPtr<IVantrelUser> second = DemoSession(*application);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Both sessions are still held, so the different addresses cannot come from memory used twice.
    EXPECT_NE(first.p, second.p);
    EXPECT_EQ(CProductIdentity::GetInstance()->GetVersionText(), "Version 5.7.1.0 (14.01.2009)");

    BSTR id = nullptr;
    ASSERT_EQ(first->get_UserID(&id), S_OK);
    EXPECT_EQ(Text(id), "demo");
    // The session's version variable, which the export package names its version by.
    BSTR headline = nullptr;
    ASSERT_EQ(first->GetEnv(B("VANTREL_Headline_2"), &headline), S_OK);
    EXPECT_EQ(Text(headline), "Version 5.7.1.0 (14.01.2009)");
    CComPtr<IVantrelApplication> back;
    ASSERT_EQ(first->get_Application(&back), S_OK);
    EXPECT_EQ(back.p, application.p);
    // The session with the test level traces its login, the caller's reference counted.
    const std::string log = ReadFile("errlog.err");
    EXPECT_NE(log.find("(1): Login succeeded "), std::string::npos) << log;
    // Refused logins are logged under code 2013, so a successful one must leave no such line.
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2013), 0) << log;
}

TEST_P(GetUserTest, ARefusedLoginLeavesNoSessionAndLogsOneLine) {
    // The table keeps a pointer into this string, so it has to outlive the loop. The log check
    // below looks for the name in full, which means that 3000 characters must not be cut.
    const std::string longName(3000, 'n');
    struct Case {
        const char* name;
        const char* user;
        const char* password; // null: the demo user's
        bool database;        // whether the options name the vantrel.ini folder
        const char* options;
        HRESULT want;
        const char* line;
    };
    // The web option changes the code for a missing vantrel.ini from 0x50000001 to 0xD0000001, but
    // a wrong password stays 0x50000003 with it. In the last row neither "-webserver" nor "x-web"
    // is the word itself, so bit 31 stays clear.
    const Case kCases[] = {
        {"wrong password", "demo", "wrong", true, "", Code(0x50000003), "invalid login in "},
        {"wrong password on the web", "demo", "wrong", true, "-x -WEB", Code(0x50000003),
         "invalid login in "},
        {"unknown user", "nobody", "x", true, "", Code(0x50000003), "invalid login in "},
        {"empty name", "", nullptr, true, "", Code(0x50000003), "invalid login in "},
        {"name with a quote and blanks", "de'mo  ", nullptr, true, "", Code(0x50000003),
         "invalid login in "},
        {"very long name", longName.c_str(), "x", true, "", Code(0x50000003), "invalid login in "},
        {"no vantrel.ini", "demo", nullptr, false, "", Code(0x50000001), "no database found in "},
        {"no vantrel.ini on the web", "demo", nullptr, false, "-x -WEB", Code(0xD0000001),
         "no database found in "},
        {"no vantrel.ini, -webserver", "demo", nullptr, false, "-webserver x-web", Code(0x50000001),
         "no database found in "},
    };
    CComPtr<IVantrelApplication> application = NewApplication();
    ASSERT_TRUE(application);
    // Counted after the application object is made, so its own share is part of the starting value
    // and a higher count means a session still alive.
    const LONG locks = platform::com::ModuleLockCount();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no log, since the count of one line below is meant for this case
        // alone.
        std::filesystem::remove("errlog.err");
        const std::string options = c.database ? Options(c.options) : std::string(c.options);
        // An address that is no object: GetUser has to overwrite it with null even when it
        // refuses. It must not be used or released.
        IVantrelUser* user = reinterpret_cast<IVantrelUser*>(1);
        EXPECT_EQ(application->GetUser(B(c.user), B(c.password ? c.password : m_made.demo_password),
                                       B(options), &user),
                  c.want);
        EXPECT_EQ(user, nullptr);
        EXPECT_EQ(platform::com::ModuleLockCount(), locks) << "a session was left behind";
        const std::string log = ReadFile("errlog.err");
        EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2013), 1) << log;
        // The name is expected exactly as typed, quote and trailing blanks included: for "de'mo  "
        // its two blanks are followed by the one before on'.
        EXPECT_NE(log.find(std::string(c.line) +
                           "CVantrelApplication::GetUser(): invalid login of " + c.user + " on'" +
                           options + "'"),
                  std::string::npos)
            << log;
    }
}

TEST_P(GetUserTest, ARefusalLogsNeitherThePasswordNorATokenValue) {
    CComPtr<IVantrelApplication> application = NewApplication();
    ASSERT_TRUE(application);
    // The second token sits in quotes and holds a blank, so hiding its value has to reach as far
    // as the closing quote and not stop at the first word.
    const std::string options = Options("-autologin=TokenOne-77 -x \"-RESTART=Token Two\" -t");
    IVantrelUser* user = nullptr;
    EXPECT_EQ(application->GetUser(B("demo"), B("Secret-Typed-99"), B(options), &user),
              Code(0x50000003));
    const std::string log = ReadFile("errlog.err");
    for (const char* secret : {"Secret-Typed-99", "TokenOne-77", "Token Two"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    // The names of the options and the other options stay readable; just the two values become
    // ***.
    EXPECT_NE(log.find("on'" + Options("-autologin=*** -x \"-RESTART=***\" -t") + "'"),
              std::string::npos)
        << log;
}

TEST_P(GetUserTest, AnUnreadableConfigurationIsShownToAWebClient) {
    // Name and password still fit, so the login gets past them and fails on the missing
    // configuration, with code 4 instead of 3.
    Run("DELETE FROM CONFIGURATION2 WHERE PROFILE = 2");
    CComPtr<IVantrelApplication> application = NewApplication();
    ASSERT_TRUE(application);
    struct Case {
        const char* options;
        HRESULT want;
    };
    for (const Case& c : {Case{"-x -WEB", Code(0xD0000004)}, Case{"-x", Code(0x50000004)}}) {
        IVantrelUser* user = nullptr;
        EXPECT_EQ(
            application->GetUser(B("demo"), B(m_made.demo_password), B(Options(c.options)), &user),
            c.want)
            << c.options;
        EXPECT_EQ(user, nullptr);
    }
    // The log is not removed between the two cases, so their lines add up to two.
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2013), 2);
    EXPECT_NE(ReadFile("errlog.err").find("no configuration in CVantrelApplication::GetUser()"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Personalities, GetUserTest, testing::Bool(), logintest::PersonalityName);

// A new installation as the set-up tool makes it, with the demo configuration.
class FreshInstallationLogin : public logintest::ApplicationOnDatabase {
protected:
    FreshInstallationLogin() : ApplicationOnDatabase(true) {}
};

// The login finds what it looks for (the site's key, the accelerator file, the user
// administration's OnLogin), so it leaves the error log as it was.
TEST_P(FreshInstallationLogin, LeavesTheErrorLogAsItWas) {
    CComPtr<IVantrelApplication> application = NewApplication();
    ASSERT_TRUE(application);
    CComPtr<IVantrelUser> user = DemoSession(*application);
    ASSERT_TRUE(user);
    // Checked before the variables are read below, so that the login alone answers for the state
    // of the log.
    EXPECT_FALSE(std::filesystem::exists("errlog.err")) << ReadFile("errlog.err");
    BSTR key = nullptr;
    ASSERT_EQ(user->GetEnv(B("LOCATION_QELKEY"), &key), S_OK);
    EXPECT_NE(Text(key), "");
    BSTR accelerators = nullptr;
    ASSERT_EQ(user->GetEnv(B("ACCEL_FILE"), &accelerators), S_OK);
    const std::string acceleratorFile = Text(accelerators);
    // The variable's value is turned into a path on disk first, and a directory of that name would
    // not pass.
    EXPECT_TRUE(std::filesystem::is_regular_file(testsupport::DiskPathOf(acceleratorFile)))
        << acceleratorFile;
}

INSTANTIATE_TEST_SUITE_P(Personalities, FreshInstallationLogin, testing::Bool(),
                         logintest::PersonalityName);

} // namespace
