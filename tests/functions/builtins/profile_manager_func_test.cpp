// "___ProfileManager" and "___StartConfigurator": the profile script's call of "qyf_call" (a
// stand-in here) with each form of connect string, the administrator's condition, the
// configuration editor's mutex held by another process or session, the script's request to end
// the client, the configuration tool started with its four words; and no password in the error
// log while the call trace and the shell's traces are on.
#include "builtins_on_database.h"

#include "base/connect_string_password.h"
#include "base/product_identity.h"
#include "database/connection_base.h"
#include "database/database_access_item.h"
#include "functions/builtins/profile_call.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "platform/os/named_mutex.h"
#include "script/qelenv.h"
#include "support/child_process.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

// These helpers need no session or database. The exact text is pinned here because the tests
// further down build their expected argument with ProfileCallArgument itself.
TEST(ProfileCall, TheScriptsArgument) {
    // The connect string is put in double quotes, or in single quotes when it has a double quote
    // inside; one that already starts with a double quote goes in unchanged, and an empty one
    // becomes "". The last part, "r s", is appended without quotes.
    const struct {
        const char* connect;
        const char* argument;
    } kCases[] = {
        {"Provider=SQLOLEDB;Data Source=db",
         "VANTREL_PROFILE.QYF \"Dialog\" "
         "\"Provider=SQLOLEDB;Data Source=db\" \"u\" \"p\" r s"},
        {"Provider=X;Extended Properties=\"a\"",
         "VANTREL_PROFILE.QYF \"Dialog\" 'Provider=X;Extended Properties=\"a\"' \"u\" \"p\" r s"},
        {"\"Provider=X\"", "VANTREL_PROFILE.QYF \"Dialog\" \"Provider=X\" \"u\" \"p\" r s"},
        {"", "VANTREL_PROFILE.QYF \"Dialog\" \"\" \"u\" \"p\" r s"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(builtins::ProfileCallArgument({"Dialog", c.connect, "u", "p", "r s"}), c.argument)
            << c.connect;

    // The first word is the mode, and the blanks before it and directly after it are dropped. The
    // rest keeps its inner and trailing blanks: "  Export a  b " gives "Export" and "a  b ".
    const struct {
        const char* argument;
        const char* mode;
        const char* rest;
    } kSplits[] = {{"Dialog", "Dialog", ""},
                   {"  Export a  b ", "Export", "a  b "},
                   {"\t", "", ""},
                   {"", "", ""}};
    for (const auto& c : kSplits) {
        std::string mode, rest;
        builtins::SplitProfileArgument(c.argument, mode, rest);
        EXPECT_EQ(mode, c.mode) << c.argument;
        EXPECT_EQ(rest, c.rest) << c.argument;
    }

    // The key is found in any case and with blanks before the equals sign, while the value keeps
    // its own blanks. "PasswordHint" is another key, and a missing password reads the same as an
    // empty one.
    const struct {
        const char* connect;
        const char* password;
    } kPasswords[] = {
        {"Provider=X;Password=s3cret;User ID=u", "s3cret"},
        {"PASSWORD = two words ", " two words "},
        {"Provider=X;PasswordHint=x", ""},
        {"Provider=X", ""},
        {"Password=", ""},
    };
    for (const auto& c : kPasswords)
        EXPECT_EQ(base::ConnectStringPassword(c.connect), c.password) << c.connect;
}

// The installed function "qyf_call": records each argument and the ProfileManagerRetval it
// found, sets ProfileManagerRetval to the value given and answers 5.
class QyfCall : public CPublicFuncVTL {
public:
    // The list of calls belongs to the fixture and is only referred to here, because the object
    // itself is handed over to the session's function table.
    QyfCall(CPublicFuncList* table, std::vector<std::string>& calls)
        : CPublicFuncVTL(table, "qyf_call", 0), m_calls(calls) {}
    int Execute(VTL_DB_WD*, const char* argument, const char*) override {
        // Recorded before the variable is overwritten, so the entry shows the value the caller had
        // left there: "... | 0".
        m_calls.push_back(std::string(argument ? argument : "(null)") + " | " +
                          GetUser()->GetEnvString("ProfileManagerRetval"));
        GetUser()->GetEnvironment().put(("ProfileManagerRetval=" + m_retval).c_str());
        return 5;
    }
    // What the script leaves behind for its caller; "1" is the request to end the client.
    std::string m_retval = "0";

private:
    std::vector<std::string>& m_calls;
};

class ProfileManager : public builtinstest::BuiltinsOnDatabase {
protected:
    // The editor's mutex has one name for every session of this user: the tests that take it run
    // one at a time, whatever else runs beside them.
    ProfileManager() {
        const std::string path =
            (fs::temp_directory_path() / "vantrel-editor-mutex-tests.lock").string();
        // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs started by a test,
        // such as the configuration tool.
        m_serial = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Waits without a limit until the other test process lets go. If the file could not be
        // opened, the test runs without the lock.
        if (m_serial >= 0)
            flock(m_serial, LOCK_EX);
    }
    ~ProfileManager() override {
        // Closing the descriptor gives the lock back. The destructor runs after TearDown, so the
        // whole test is covered.
        if (m_serial >= 0)
            close(m_serial);
    }
    void SetUp() override {
        BuiltinsOnDatabase::SetUp();
        auto qyf = std::make_unique<QyfCall>(m_session->GetInternalFunctions(), m_calls);
        // Kept before release() gives the object away; the pointer is only borrowed and is used to
        // set the return value.
        m_qyf = qyf.get();
        ASSERT_EQ(m_session->GetInternalFunctions()->add(qyf.release()), 0);
        // Makes the user an administrator, without which the call would end with 10 before
        // reaching the script.
        m_session->GetEnvironment().setForce("ALL_GROUPS=DEMO.ADMINISTRATORS");
        // The entry is the session's own and not a copy, so a test that changes its connect string
        // or password changes what the call reads.
        m_entry = m_session->GetDatabaseAccessItem().GetConnectionById(0);
        ASSERT_NE(m_entry, nullptr);
    }
    // A null argument asks for the default mode; the text carries words such as "check_cond1",
    // which ask about the condition instead of running the script.
    int Profile(const char* argument, const char* text = nullptr) {
        const std::unique_ptr<VTL_DB_WD> context = Context(nullptr);
        return Call(context.get(), "___ProfileManager", argument, text);
    }
    // The argument the script gets for the mode with the connect string.
    std::string Expected(const std::string& mode, const std::string& connect,
                         const std::string& rest = "") {
        // User and password are read from the entry at this moment, so a test has to change the
        // entry before it asks for the expected text.
        return builtins::ProfileCallArgument(
            {mode, connect, m_entry->GetDBUser(), m_entry->GetDBPassword(), rest});
    }

    int m_serial = -1;
    std::vector<std::string> m_calls;
    QyfCall* m_qyf = nullptr;
    CConnectionBase* m_entry = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Personalities, ProfileManager, testing::Bool(),
                         builtinstest::PersonalityName);

TEST_P(ProfileManager, TheScriptGetsTheModeAndTheDefaultConnection) {
    ASSERT_FALSE(m_entry->GetDBPassword().empty());
    // Kept as a copy, since the loop overwrites the entry's connect string and the last part of
    // the test needs the real one again.
    const std::string own = m_entry->GetConnectString().ToAnsi();
    const struct {
        const char* what;
        std::string connect;
        const char* argument;
        const char* mode;
        const char* rest;
    } kCases[] = {
        {"the default mode", own, nullptr, "Dialog", ""},
        {"a mode and more words", own, "Export $(USERID) x", "Export", "demo x"},
        {"an inner double quote", "Provider=X;Extended Properties=\"a\"", "Dialog", "Dialog", ""},
        {"a leading double quote", "\"Provider=X\"", "Dialog", "Dialog", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        m_entry->SetConnectString(CComBSTR(std::string_view(c.connect)));
        m_calls.clear();
        EXPECT_EQ(Profile(c.argument), 5);
        ASSERT_EQ(m_calls.size(), 1u);
        // The trailing 0 shows that the variable was set before the script ran. In the second case
        // $(USERID) has become "demo", so the rest reads "demo x".
        EXPECT_EQ(m_calls[0], Expected(c.mode, c.connect, c.rest) + " | 0");
    }
    m_entry->SetConnectString(CComBSTR(std::string_view(own)));
    // An empty password must still take its place as "", otherwise the words after it would move
    // up by one.
    m_entry->SetDBPassword("");
    m_calls.clear();
    EXPECT_EQ(Profile(nullptr), 5);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_NE(m_calls[0].find("\"" + m_entry->GetDBUser() + "\" \"\" "), std::string::npos)
        << "no password";
}

// Without an installed "qyf_call" the dispatch answers for the unknown name.
TEST_P(ProfileManager, WithoutTheScriptRunnerTheCallAnswers99) {
    CComPtr<CVANTRELUser> other = Session(m_made.ini_file);
    ASSERT_EQ(Login(*other, "DEMO", m_made.demo_password), 0);
    // Needed to get past the administrator's check, so that the 99 comes from the missing function
    // and not from a refusal.
    other->GetEnvironment().setForce("ALL_GROUPS=ADMINISTRATORS");
    VTL_DB_WD context;
    context.setCU(other.p);
    EXPECT_EQ(other->CallInternalFunction(&context, "___ProfileManager", nullptr, nullptr), 99);
}

TEST_P(ProfileManager, ABlankModeAndAUserWhoIsNoAdministrator) {
    // An argument that expands to nothing is an error, unlike a null argument, which selects the
    // default mode.
    EXPECT_EQ(Profile("$(NO_SUCH_VARIABLE)"), -1);
    EXPECT_EQ(Profile(nullptr, "check_cond2"), 1);
    // From here on the user is no administrator: running is refused with 10, and both questions
    // about the condition are answered with 0.
    m_session->GetEnvironment().setForce("ALL_GROUPS=DEMO");
    EXPECT_EQ(Profile(nullptr), 10);
    EXPECT_EQ(Profile(nullptr, "check_cond1"), 0);
    EXPECT_EQ(Profile(nullptr, "PopUpMenu"), 0);
    // Covers all the calls above, so asking about the condition as an administrator did not start
    // the script either.
    EXPECT_TRUE(m_calls.empty());
}

TEST_P(ProfileManager, TheEditorsMutexHeldElsewhereRunsNothing) {
    const std::string name = m_session->GetProductInfo(6);
    // Another process holds the name; the child uses no database.
    testsupport::ChildProcess editor([&name](testsupport::ChildProcess& self) {
        platform::os::NamedMutex::Created how;
        const auto held = platform::os::NamedMutex::Create(name, how);
        self.Send(held ? "held" : "not held");
        return self.Receive() == "end" ? 0 : 1;
    });
    ASSERT_EQ(editor.Receive(), "held");
    // A value left over from an earlier run. It has to be back at "0" although the script never
    // ran, or it could be taken for a request to end the client.
    m_session->GetEnvironment().put("ProfileManagerRetval=1");
    EXPECT_EQ(Profile(nullptr), -1);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(m_session->GetEnvString("ProfileManagerRetval"), "0");
    const auto shown = m_client->CallsOf("MessageBox");
    ASSERT_EQ(shown.size(), 1u);
    // GetUtexText gives the id itself back when it has no text for it; only then is the built-in
    // German text compared, whose umlauts are single bytes.
    EXPECT_EQ(shown[0].args[0],
              m_session->GetUtexText("#TxCNFG300") == "#TxCNFG300"
                  ? "#TxCNFG300 Sie m\xFCssem den '" +
                        CProductIdentity::GetInstance()->GetProductName() +
                        " Konfigurationseditor' beenden um die Profile bearbeiten zu k\xF6nnen!"
                  : shown[0].args[0]);
    EXPECT_TRUE(m_client->CallsOf("CloseArchive").empty());
    editor.Send("end");
    // Waits until the child is gone, so its hold on the name cannot disturb the next part.
    EXPECT_EQ(editor.Wait(), 0);

    // Another session of this process holds it.
    {
        platform::os::NamedMutex::Created how;
        const auto held = platform::os::NamedMutex::Create(name, how);
        ASSERT_NE(held, nullptr);
        // Being in the same process does not help: the name is refused to a second holder here as
        // well.
        EXPECT_EQ(Profile(nullptr), -1);
        EXPECT_TRUE(m_calls.empty());
    }
    // Given back, and given back again after the call.
    EXPECT_EQ(Profile(nullptr), 5);
    platform::os::NamedMutex::Created how;
    // Getting the name now proves that the successful call did not keep it.
    EXPECT_NE(platform::os::NamedMutex::Create(name, how), nullptr);
}

TEST_P(ProfileManager, AChangedConfigurationEndsTheClient) {
    m_qyf->m_retval = "1";
    // The script's answer is still returned, although the client is told to close.
    EXPECT_EQ(Profile(nullptr), 5);
    const auto shown = m_client->CallsOf("MessageBox");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].args[0].find("CNFG301"), std::string::npos) << shown[0].args[0];
    EXPECT_EQ(m_client->CallsOf("CloseArchive").size(), 1u);
}

TEST_P(ProfileManager, NoPasswordInTheTraces) {
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    const std::string password = m_entry->GetDBPassword();
    // An empty string is found in any text, so the searches below need a real password.
    ASSERT_FALSE(password.empty());
    // The first round looks for the password passed as a word of its own, the second also for one
    // inside the connect string, which has to be masked separately.
    for (const std::string& connect :
         {m_entry->GetConnectString().ToAnsi(),
          std::string("Provider=X;User ID=u;Password=Conn-Secret;Data Source=y")}) {
        SCOPED_TRACE(connect);
        m_entry->SetConnectString(CComBSTR(std::string_view(connect)));
        std::remove("errlog.err");
        EXPECT_EQ(Profile(nullptr), 5);
        const std::string log = ReadFile("errlog.err");
        EXPECT_EQ(log.find(password), std::string::npos) << log;
        EXPECT_EQ(log.find("Conn-Secret"), std::string::npos) << log;
        // One line for the outer call and one for the script's, in a log that was removed at the
        // start of the round.
        EXPECT_EQ(testsupport::LogMessages(5160).size(), 2u) << log;
        EXPECT_NE(log.find("qyf_call arg=VANTREL_PROFILE.QYF \"Dialog\""), std::string::npos);
        // The mask stands exactly where the password was and leaves the user name readable, so the
        // trace keeps the form of the argument.
        EXPECT_NE(log.find("\" \"" + m_entry->GetDBUser() + "\" \"***\" "), std::string::npos)
            << log;
    }
    // Masking must touch only the trace; a script that got "***" could not connect.
    EXPECT_EQ(m_calls.back().find("Password=Conn-Secret") != std::string::npos, true)
        << "the script itself gets the connect string whole";
}

TEST_P(ProfileManager, TheConfigurationToolGetsItsFourWords) {
    const std::string dir = fs::current_path().string();
    // The blank in the name checks that the path is not split into two words when the tool is
    // started.
    const std::string tool = dir + "/config tool";
    // Writes each word it gets on a line of its own. The file is renamed into place when complete,
    // so the waiting loop cannot read half of it.
    testsupport::WriteFile(tool, "#!/bin/sh\nfor w in \"$@\"; do echo \"$w\"; done > " + dir +
                                     "/words.tmp && mv " + dir + "/words.tmp " + dir +
                                     "/words.txt\n");
    chmod(tool.c_str(), 0755);
    QELENV& environment = m_session->GetEnvironment();
    // The blanks around the path have to be dropped before it is used.
    environment.put(("CONFIGTOOL= " + tool + " ").c_str());
    environment.putReadonly("USERPW=Tool-Secret");
    environment.put("PRGPATH=/p/prg");
    environment.put("LANGPOSTFIX=de");
    // The call trace and the shell's traces.
    environment.exec("_QEL_TEST_=45");
    // The mask belongs to an object shared by the whole process, so it is set back to 0 right
    // after the call to keep other tests unaffected.
    CProductIdentity::GetInstance()->SetDebugMaskForTest(1);
    std::remove("errlog.err");
    const std::unique_ptr<VTL_DB_WD> context = Context(nullptr);
    EXPECT_EQ(Call(context.get(), "___StartConfigurator", nullptr), 0);
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0);
    // The call returns without waiting for the tool, hence the polling: at most 6000 times 10 ms,
    // one minute, after which the comparison below fails.
    for (int i = 0; i < 6000 && !fs::exists("words.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile("words.txt"),
              "user=demo\npassword=Tool-Secret\nPRGPATH=/p/prg\nLANGPOSTFIX=de\n");
    const std::string log = ReadFile("errlog.err");
    EXPECT_EQ(log.find("Tool-Secret"), std::string::npos) << log;
    EXPECT_NE(log.find("password=***"), std::string::npos) << log;
    // Both kinds of trace line must be there; without them, the missing password would only show
    // that nothing was logged.
    EXPECT_FALSE(testsupport::LogMessages(10011).empty());
    EXPECT_FALSE(testsupport::LogMessages(10001).empty());
}

TEST_P(ProfileManager, NoConfigurationTool) {
    // A setting of blanks alone counts as none: either way the call answers -1 and logs a single
    // line.
    for (const char* setting : {"CONFIGTOOL=", "CONFIGTOOL=   "}) {
        m_session->GetEnvironment().setForce(setting);
        std::remove("errlog.err");
        const std::unique_ptr<VTL_DB_WD> context = Context(nullptr);
        EXPECT_EQ(Call(context.get(), "___StartConfigurator", nullptr), -1) << setting;
        EXPECT_EQ(testsupport::LogMessages(10010).size(), 1u) << setting;
    }
}

} // namespace
