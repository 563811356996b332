// The login end to end on both personalities, on a database that the set-up tool made with its
// demo user and demo configuration: who is let in, what the session holds afterwards, the
// settings the login bounds and writes back, and that no password reaches a file or a log row.
#include "session/vantrel_user.h"

#include "base/ansi_case.h"
#include "base/password_cipher.h"
#include "database/user_rows.h"
#include "dataobjects/read_rec_settings.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "jobs/interval_task_db_datasync_one.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "script/account_name.h"
#include "session/autologin_marker.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/setup_ini_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using dbtest::Literal;
using logintest::B;
using testsupport::ReadFile;
using testsupport::WriteFile;

// These results have the top bit clear, so SUCCEEDED() would take each of them for a success. The
// tests therefore compare with the exact value, and only 0 stands for a complete login.
constexpr HRESULT kAccountExpired = static_cast<HRESULT>(0x50000002);
constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);
constexpr HRESULT kNoConfiguration = static_cast<HRESULT>(0x50000004);
constexpr char kTraceSteps[] = "-D_DB_TRACE_=32768";

// Users inserted by SQL need the cipher text in PASSWORD, since the login is then tried with the
// plain text.
std::string Cipher(const std::string& password) {
    char buffer[128] = {};
    // The buffer starts as zeros and is returned as a C string, so the cipher text ends at its
    // first zero byte and has at most 127 characters.
    CSWProtect::cipherPwd(password.c_str(), static_cast<int>(password.size()), buffer,
                          sizeof buffer);
    return buffer;
}

// Narrows the marker character by character so that it can pass through Login(), which widens it
// again in B(). This works only while each character fits in one byte and survives that
// conversion.
std::string Marker() {
    std::string marker;
    for (const char16_t c : std::u16string(session::kAutoLoginMarker))
        marker += static_cast<char>(c);
    return marker;
}

// The login's own lines of the database trace, in their order.
std::vector<std::string> LoginTraceLines() {
    // The blanks at the end of the first two texts belong to them: the lines are compared as a
    // whole, so a trimmed text would match nothing.
    const char* const kLines[] = {"Start Login ", "Finished Login ",
                                  "Finished initializing Configuration",
                                  "Start reading from Database", "Finished reading from Database"};
    std::vector<std::string> found;
    const std::string trace = ReadFile("dbms_log.txt");
    // Each " : " starts a candidate text that runs to the line end. A second " : " within a line
    // only yields another candidate, which counts only if it equals one of the texts in full.
    for (std::size_t at = trace.find(" : "); at != std::string::npos;
         at = trace.find(" : ", at + 3)) {
        // For "x : Start Login " before the line break, at is 1 and end is 16, so 16 - 1 - 3 = 12
        // characters are taken. A last line without a line break is taken up to the end of the
        // trace.
        const std::size_t end = trace.find("\r\n", at);
        const std::string text =
            trace.substr(at + 3, end == std::string::npos ? end : end - at - 3);
        for (const char* line : kLines)
            if (text == line)
                found.push_back(text);
    }
    return found;
}

// The order matters, as the vectors are compared element by element: the configuration is
// initialized and read only after "Finished Login ".
const std::vector<std::string> kAllSteps = {
    "Start Login ", "Finished Login ", "Finished initializing Configuration",
    "Start reading from Database", "Finished reading from Database"};
// A refused login writes "Finished Login " too, so that line alone is no sign of success; the
// missing configuration lines are.
const std::vector<std::string> kRefusedSteps = {"Start Login ", "Finished Login "};

// Runs each test once per database kind, on a database made anew for it. The helpers write rows
// directly as the server login, so a test can set up users and groups without a session.
class LoginSteps : public logintest::LoginOnDatabase, public testing::WithParamInterface<bool> {
protected:
    // GetParam() is static and its value is set before the fixture is constructed, so it can be
    // used here although the parameter base is constructed after LoginOnDatabase.
    LoginSteps() : LoginOnDatabase(GetParam()) {}
    // Replaces the base's set-up instead of adding to it: the database is made once, with the demo
    // configuration that a complete login needs. The base's TearDown still clears VANTREL_KEYFILE.
    void SetUp() override { MakeDatabase(true); }
    // Returns SQL text with its own quotes, ready to be spliced into a statement. Oracle gets an
    // explicit format because its implicit date conversion depends on the session's date settings.
    std::string PastDate() const {
        return m_oracle ? "TO_DATE('20010203','YYYYMMDD')" : "'2001-02-03'";
    }
    // A new group with the columns; its key.
    int AddGroup(const std::string& group, const std::string& columns = "",
                 const std::string& values = "") {
        const int key = m_nextKey++;
        // The extra columns and values are spliced in as raw SQL. Both must begin with a comma,
        // agree in number and bring their own quotes; only the group name goes through Literal().
        Run("INSERT INTO USER_GROUP (QELKEY, GROUPID" + columns + ") VALUES (" +
            std::to_string(key) + ", " + Literal(group) + values + ")");
        return key;
    }
    // A user with the cipher text of the password, active in the group (0: the demo group) and
    // a member of it.
    void AddUser(const std::string& user, const std::string& password, int group = 0,
                 const std::string& columns = "", const std::string& values = "") {
        // The key is either a number or a subselect that the database resolves, and the same text
        // serves both inserts below.
        const std::string groupKey = group != 0
                                         ? std::to_string(group)
                                         : "(SELECT QELKEY FROM USER_GROUP WHERE GROUPID = 'DEMO')";
        // The key is kept because the membership row needs it as its parent. A first call in a
        // fresh test gives the user 5000 and the membership row 5001.
        const int key = m_nextKey++;
        Run("INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD, ACTIVE_GROUP" + columns +
            ") VALUES (" + std::to_string(key) + ", " + Literal(user) + ", " +
            Literal(Cipher(password)) + ", " + groupKey + values + ")");
        // Membership is a row of its own beside ACTIVE_GROUP, with the user as parent and the
        // group as child.
        Run("INSERT INTO XREF_USER (QELKEY, PARENT_QELKEY, CHILD_QELKEY) VALUES (" +
            std::to_string(m_nextKey++) + ", " + std::to_string(key) + ", " + groupKey + ")");
    }
    // The sources of the rows of VTL_LOG, oldest first.
    std::vector<std::string> LogSources() {
        std::vector<std::string> sources;
        _RecordsetPtr rows = Admin()->Execute(
            B("SELECT LOG_SOURCE, LOG_DATA FROM VTL_LOG ORDER BY QELKEY"), nullptr, adCmdText);
        for (; !rows->GetEOF(); rows->MoveNext()) {
            CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
            // A NULL source stays in the list as "(null)", so an unexpected row fails the
            // comparison instead of vanishing from it.
            sources.push_back(value.vt == VT_BSTR ? CComBSTR(value.bstrVal).ToAnsi() : "(null)");
        }
        return sources;
    }
    // An ini with the set-up tool's sections and this section AutoLogin.
    std::string AutoLoginIni(const std::string& section) {
        // Called once per case with the same path, so the folder may already exist, which
        // create_directories accepts.
        std::filesystem::create_directories("auto");
        WriteFile("auto/vantrel.ini",
                  testsupport::IniTextNamingDatabase(m_made) + "\n[AutoLogin]\n" + section + "\n");
        return "auto/vantrel.ini";
    }

    // One counter serves groups, users and memberships, so their keys cannot clash. The test of
    // the user "loner" writes the key 6000 itself, which the counter must not reach there.
    int m_nextKey = 5000;
};

// Each case logs in with a new session and checks the result, the session's state, the trace and
// the error log together. The groups come first because their keys go into the users' rows.
TEST_P(LoginSteps, WhoIsLetIn) {
    const int expiredGroup = AddGroup("old", ", VALID_UNTIL", ", " + PastDate());
    // In these masks 1 denies Windows clients and 2 denies web clients, so 3 denies both; the
    // cases try this group with either kind.
    const int deniedGroup = AddGroup("nowin", ", DENY_LOGIN", ", '3'");
    const int windowsDenied = AddGroup("win1", ", DENY_LOGIN", ", '1'");
    AddUser("expired", "pw-1", 0, ", VALID_UNTIL", ", " + PastDate());
    AddUser("oldgroup", "pw-2", expiredGroup);
    AddUser("userdeny", "pw-3", 0, ", DENY_LOGIN", ", '1'");
    AddUser("groupdeny", "pw-4", deniedGroup);
    // The user's own 0 wins over the group's 1: a mask of 0 is a setting that allows all kinds,
    // not a missing one.
    AddUser("zero", "pw-5", windowsDenied, ", DENY_LOGIN", ", '0'");
    AddUser("webdeny", "pw-6", 0, ", DENY_LOGIN", ", '2'");
    AddUser("mustchange", "pw-7", 0, ", CHANGE_PWD", ", '1'");
    // Masks beyond 32 bits name no mask, whatever their low bits (2 and 0): they deny every kind.
    AddUser("widemask", "pw-8", 0, ", DENY_LOGIN", ", '4294967298'");
    // 4294967298 is 2^32 + 2 and 8589934592 is 2^33. Cut to 32 bits they would be 2 and 0, and
    // would let in the Windows client and the web client that the cases use with them, so a
    // truncation would show.
    AddUser("hugemask", "pw-9", 0, ", DENY_LOGIN", ", '8589934592'");
    struct Case {
        const char* name;
        const char* user;
        std::string password;
        const char* options;
        HRESULT want;
        const char* denied; // the client kind of the 2047 line, null: none
    } const kCases[] = {
        {"right password", "demo", m_made.demo_password, "", 0, nullptr},
        {"wrong password", "demo", "wrong", "", kLoginRefused, nullptr},
        {"empty password", "demo", "", "", kLoginRefused, nullptr},
        {"unknown user", "nobody", "x", "", kLoginRefused, nullptr},
        {"expired by the user", "expired", "pw-1", "", kAccountExpired, nullptr},
        {"expired by the group", "oldgroup", "pw-2", "", kAccountExpired, nullptr},
        {"denied by the user", "userdeny", "pw-3", "", kLoginRefused, "Windows"},
        {"denied by the group", "groupdeny", "pw-4", "", kLoginRefused, "Windows"},
        {"group 3 denies the web too", "groupdeny", "pw-4", "-web", kLoginRefused, "Web"},
        {"user 0 over group 1", "zero", "pw-5", "", 0, nullptr},
        {"web session with bit 2", "webdeny", "pw-6", "-web", kLoginRefused, "Web"},
        {"bit 2 leaves Windows clients in", "webdeny", "pw-6", "", 0, nullptr},
        {"change password set", "mustchange", "pw-7", "", 0, nullptr},
        {"a mask beyond 32 bits", "widemask", "pw-8", "", kLoginRefused, "Windows"},
        {"a mask of 2^33", "hugemask", "pw-9", "-web", kLoginRefused, "Web"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both logs must hold the lines of this case alone, as the checks below compare the whole
        // step list and expect exactly one 2047 line. Removing a file that does not exist is no
        // error.
        std::filesystem::remove("errlog.err");
        std::filesystem::remove("dbms_log.txt");
        auto session = Session(m_made.ini_file, std::string(kTraceSteps) + " " + c.options);
        EXPECT_EQ(Login(*session, c.user, c.password), c.want);
        EXPECT_EQ(session->IsLoggedIn(), c.want == 0);
        EXPECT_EQ(LoginTraceLines(), c.want == 0 ? kAllSteps : kRefusedSteps);
        // The text is built for every case but used only with a client kind; the inner test keeps
        // a null pointer out of the string.
        const std::string deniedLine = std::string("LoginError: Account \"") + c.user +
                                       "\" is no valid " + (c.denied ? c.denied : "") +
                                       " - Client - Login";
        const std::string log = ReadFile("errlog.err");
        // Checks both directions: a wrong password or an expired account must not be reported as a
        // denied client kind.
        EXPECT_EQ(log.find("is no valid") != std::string::npos, c.denied != nullptr) << log;
        if (c.denied) {
            EXPECT_NE(log.find(deniedLine), std::string::npos) << log;
            EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2047), 1) << log;
        }
        // The flag does not keep the user out; the login succeeds and hands it on as a session
        // variable.
        if (std::string(c.user) == "mustchange") {
            EXPECT_EQ(session->GetEnvString("CHANGE_PWD"), "1");
        }
    }
    // A null password is an ordinary one: the marker is not, and the check refuses it.
    auto session = Session(m_made.ini_file);
    // Called without the Login() helper, which builds its BSTR from a string and so cannot pass a
    // null.
    session->SetName(u"demo");
    EXPECT_EQ(session->Login(nullptr), kLoginRefused);
}

TEST_P(LoginSteps, ThePasswordChangeTakesEffectAtTheNextLogin) {
    {
        // The block releases the session that changed the password, so the logins below start from
        // what the database holds.
        auto session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
        // Starts at a value other than 0, so that the 0 expected below proves that the call wrote
        // its result.
        LONG result = 99;
        EXPECT_EQ(session->ChangePassword(B(m_made.demo_password), B("Changed-2"), &result), S_OK);
        EXPECT_EQ(result, 0);
    }
    // The old password is tried first and must be refused, then the new one must be accepted. Only
    // the first pair spells out its type, from which the list takes the type of the second.
    for (const auto& [password, want] :
         {std::pair<std::string, HRESULT>{m_made.demo_password, kLoginRefused}, {"Changed-2", 0}}) {
        auto session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, "demo", password), want) << password;
    }
}

TEST_P(LoginSteps, TheMarkerLogsInOnlyTheProcesssOwnAccountWhenTheIniEnablesIt) {
    std::string account;
    std::string domain;
    ASSERT_EQ(getaccountname(account, domain), 0);
    // The row gives the process's account a password that the test never uses, so a login that
    // succeeds owes it to the marker.
    AddUser(account, "never typed");
    std::string upperAccount = account;
    // The first case logs in with the upper-case name while the row has the account as the system
    // reports it, so the comparison must ignore case.
    base::ansi_upper(upperAccount);
    // A value that is no number and a reference to an unset variable both count as disabled. The
    // user "demo" exists, so its refusal comes from not being the process's account.
    struct Case {
        const char* name;
        std::string section;
        std::string login;
        HRESULT want;
    } const kCases[] = {
        {"enabled for this account", "AutoLogin=1", upperAccount, 0},
        {"enabled on this domain", "AutoLogin=1\nDomainName=" + domain, account, 0},
        {"another domain", "AutoLogin=1\nDomainName=elsewhere", account, kLoginRefused},
        {"disabled", "AutoLogin=0", account, kLoginRefused},
        {"no number", "AutoLogin=abc", account, kLoginRefused},
        {"unset variable", "AutoLogin=$(UNSET)", account, kLoginRefused},
        {"another user", "AutoLogin=1", "demo", kLoginRefused},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("dbms_log.txt");
        auto session = Session(AutoLoginIni(c.section), kTraceSteps);
        EXPECT_EQ(Login(*session, c.login, Marker()), c.want);
        // The connection object exists even after a refusal and is merely not connected; the
        // assertion protects the calls on it below.
        ASSERT_NE(session->GetDefaultConnection(), nullptr);
        EXPECT_EQ(session->GetDefaultConnection()->IsConnected(), c.want == 0 ? 1 : 0)
            << "a refused marker connects to nothing";
        EXPECT_EQ(LoginTraceLines(), c.want == 0 ? kAllSteps : kRefusedSteps);
    }
    // Without the section the marker is an ordinary (wrong) password.
    auto session = Session(m_made.ini_file);
    // The account still has its row here, so only the missing section makes the difference.
    EXPECT_EQ(Login(*session, account, Marker()), kLoginRefused);
}

TEST_P(LoginSteps, TheSessionHoldsWhatTheLoginBuiltAndTheLoginEventComesLast) {
    auto session = Session(m_made.ini_file, "-D_DB_TRACE_=-1");
    ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
    // Read at once, so that the statements of the later checks and task changes are not in the
    // copy whose order is examined at the end.
    const std::string trace = ReadFile("dbms_log.txt");
    EXPECT_EQ(LoginTraceLines(), kAllSteps);
    EXPECT_TRUE(session->IsInGroup("DEMO"));
    EXPECT_NE(session->GetConfigurationTree(), nullptr);
    EXPECT_NE(session->GetMenuCommands(), nullptr);
    EXPECT_NE(session->GetObjectModel(), nullptr);
    EXPECT_TRUE(session->GetLogEventFilter().IsLoggingOn());
    // No option sets the last four, so these are the values that the login itself puts into the
    // environment.
    const std::pair<const char*, std::string> kVariables[] = {
        {"VANTREL_Headline_0", session->GetProductInfo(0)},
        {"VANTREL_Headline_2", session->GetProductInfo(2)},
        {"VANTREL_Headline_7", session->GetProductInfo(7)},
        {"DATABASE", session->GetDefaultConnection()->GetConnectionName()},
        {"INTERVALTASK_TRACE", "0"},
        {"PRIOTASK_EXECTIME", "1500"},
        {"MAX_NOTIFICATIONS_COUNT", "500"},
        {"DBSYNC_INTERVAL", "30000"},
    };
    // "(unset)" tells a missing variable from one that is present but empty.
    for (const auto& [name, value] : kVariables)
        EXPECT_EQ(session->GetEnvironment().get(name).value_or("(unset)"), value) << name;
    // Without this, the comparison of DATABASE above would also pass if the variable and the
    // connection name were both empty.
    EXPECT_FALSE(session->GetEnvString("DATABASE").empty());
    // The demo's site (LOCATION of vantrel.ini): its key, read-only.
    const std::optional<std::string> site =
        dbtest::Single(Admin(), "SELECT QELKEY FROM LOCATION WHERE IDENT = 'DEMO'");
    ASSERT_TRUE(site);
    EXPECT_EQ(session->GetEnvironment().get("LOCATION_QELKEY").value_or("(unset)"), *site);
    EXPECT_EQ(session->GetEnvironment().isReadonly("LOCATION_QELKEY"), 1);
    EXPECT_FALSE(session->GetEnvString("ROOTVIEW_WIN").empty());
    CIntervalTaskList& tasks = session->GetIntervalTaskList();
    EXPECT_TRUE(tasks.TaskExists("DATASYNC"));
    EXPECT_EQ(tasks.GetNormalTaskCount(), 1);
    EXPECT_EQ(tasks.GetPrioTaskExecTime(), 1500);
    // A further set-up drops the one-change tasks and adds a data-sync task beside the first.
    tasks.AddTask(std::make_unique<CIntervalTaskDbDatasyncOne>(nullptr, "T", 3, "K=1", 60000),
                  true);
    // The count of 2 below is the login's own data-sync task plus the one added here, as the
    // one-change task is gone. The removal then takes both, not just one.
    session->SetupDBDataSyncTask();
    EXPECT_FALSE(tasks.TaskExists("ONEDATASYNC"));
    EXPECT_EQ(tasks.GetNormalTaskCount(), 2);
    session->RemoveDBDataSyncTask();
    EXPECT_FALSE(tasks.TaskExists("DATASYNC"));
    EXPECT_EQ(tasks.GetNormalTaskCount() + tasks.GetPriorityTaskCount(), 0);
    // These settings are read through free functions, not through the session, so they outlast it.
    EXPECT_EQ(dataobjects::SelectionReadBlockSize(), 2000);
    EXPECT_EQ(dataobjects::SelectionReadTimeout(), 100000u);
    // The session is still alive, so there is no VTL_LOGOUT row yet.
    EXPECT_EQ(LogSources(), std::vector<std::string>{"VTL_LOGIN"});
    // The login event's row is written after the configuration and the journal's start.
    const std::size_t insert = trace.rfind("INSERT INTO VTL_LOG");
    ASSERT_NE(insert, std::string::npos);
    for (const char* earlier : {"Finished reading from Database", "FROM DML_LOG"}) {
        EXPECT_NE(trace.find(earlier), std::string::npos) << earlier;
        EXPECT_EQ(trace.find(earlier, insert), std::string::npos) << earlier;
    }
}

// The expected values are read back from both the environment and the objects that use them. An
// interval of 100 is raised to 10000 and 0 switches the task off; a web session gets 0 even when
// it asks for 30000. Text that is no plain number gives the default, so a timeout of "1e3" becomes
// 100000, neither 1 nor 1000.
TEST_P(LoginSteps, SettingsAreBoundedAndWrittenBack) {
    struct Case {
        const char* options;
        const char* dbsync;
        bool task;
        const char* trace;
        int prio, notifications;
        long blockSize, threadSleep;
        DWORD timeout;
    } const kCases[] = {
        {"-DDBSYNC_INTERVAL=100", "10000", true, "0", 1500, 500, 2000, 0, 100000},
        {"-DDBSYNC_INTERVAL=3600000", "3600000", true, "0", 1500, 500, 2000, 0, 100000},
        {"-DDBSYNC_INTERVAL=0", "0", false, "0", 1500, 500, 2000, 0, 100000},
        {"-DDBSYNC_INTERVAL=abc", "30000", true, "0", 1500, 500, 2000, 0, 100000},
        {"-web -DDBSYNC_INTERVAL=30000", "0", false, "0", 1500, 500, 2000, 0, 100000},
        {"-DINTERVALTASK_TRACE=7 -DPRIOTASK_EXECTIME=250 -DMAX_NOTIFICATIONS_COUNT=x", "30000",
         true, "1", 250, 500, 2000, 0, 100000},
        {"-DSELECTION_READ_BLOCKSIZE=0 -DSELECTION_READ_THREADSLEEP=3 "
         "-DSELECTION_READ_TIMEOUT=5000",
         "30000", true, "0", 1500, 500, 2000, 3, 5000},
        {"-DSELECTION_READ_BLOCKSIZE=50 -DSELECTION_READ_TIMEOUT=1e3", "30000", true, "0", 1500,
         500, 50, 0, 100000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.options);
        auto session = Session(m_made.ini_file, c.options);
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
        EXPECT_EQ(session->GetEnvString("DBSYNC_INTERVAL"), c.dbsync);
        EXPECT_EQ(session->GetIntervalTaskList().TaskExists("DATASYNC"), c.task);
        EXPECT_EQ(session->GetEnvString("INTERVALTASK_TRACE"), c.trace);
        // The trace setting is reduced to a switch: 7 is written back as "1" and turns the list's
        // logging on.
        EXPECT_EQ(session->GetIntervalTaskList().IsLogging(), std::string(c.trace) == "1");
        EXPECT_EQ(session->GetEnvString("PRIOTASK_EXECTIME"), std::to_string(c.prio));
        EXPECT_EQ(session->GetIntervalTaskList().GetMaxNotificationsCount(), c.notifications);
        EXPECT_EQ(dataobjects::SelectionReadBlockSize(), c.blockSize);
        EXPECT_EQ(dataobjects::SelectionReadThreadSleep(), c.threadSleep);
        EXPECT_EQ(dataobjects::SelectionReadTimeout(), c.timeout);
    }
    // The last case leaves a block size of 50 behind for the whole process. This puts back the
    // timeout, block size and sleep, in that order, for tests that run later.
    dataobjects::SetSelectionReadSettings(100000, 2000, 0);
}

TEST_P(LoginSteps, ALoginThatFailsAfterAdmissionLeavesNoLogoutRow) {
    // Inserted without AddUser(), because this user must have neither an active group nor a
    // membership; that is what makes the login fail after the password was accepted.
    Run("INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD) VALUES (6000, 'loner', " +
        Literal(Cipher("loner-pw")) + ")");
    auto session = Session(m_made.ini_file);
    EXPECT_EQ(Login(*session, "loner", "loner-pw"), kNoConfiguration);
    // The session counts as logged in although Login() returned an error, so IsLoggedIn() alone
    // does not show that a login was completed.
    EXPECT_TRUE(session->IsLoggedIn());
    // Drops the test's reference before the log is read, since the end of a session is when a
    // logout row would appear.
    session.Release();
    EXPECT_TRUE(LogSources().empty());
}

TEST_P(LoginSteps, NoPasswordReachesAFileOrALogRow) {
    // Both passwords share the prefix "Pw-", so the single LIKE pattern at the end covers them
    // both.
    const std::string password = "Pw-Known-4711";
    const std::string wrong = "Pw-Wrong-0815";
    AddUser("known", password);
    const std::string options =
        "-D_DB_TRACE_=-1 -D_QEL_TEST_=65535 -DINTERVALTASK_TRACE=1 -D_PERF_MASK_=-1 "
        "-DDBSYNC_INTERVAL=500";
    {
        auto session = Session(m_made.ini_file, options);
        ASSERT_EQ(Login(*session, "known", password), 0);
        // The data-sync task is due and runs with its trace.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        session->DbDatasync();
    }
    {
        auto session = Session(m_made.ini_file, options);
        EXPECT_EQ(Login(*session, "known", wrong), kLoginRefused);
    }
    // Gives the text as UTF-16 in little-endian order, which holds for ASCII only: "Pw" becomes
    // the bytes 50 00 77 00.
    auto wide = [](const std::string& text) {
        std::string bytes;
        for (const char c : text)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    // Searches everything below the working directory, including the folder "db", and only after
    // both sessions have ended, so that what they write on closing is covered.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        if (!entry.is_regular_file())
            continue;
        const std::string content = ReadFile(entry.path().string());
        // Four searches per file: each password as plain bytes and as UTF-16.
        for (const std::string& secret : {password, wrong})
            for (const std::string& form : {secret, wide(secret)})
                EXPECT_EQ(content.find(form), std::string::npos)
                    << entry.path() << " holds " << secret;
    }
    // Shows that the traces were really written; otherwise the search could pass for want of
    // anything to find.
    for (const char* written : {"dbms_log.txt", "errlog.err", "SyncLog.txt"})
        EXPECT_TRUE(std::filesystem::exists(written)) << written;
    _RecordsetPtr rows = Admin()->Execute(
        B("SELECT COUNT(*) FROM VTL_LOG WHERE LOG_DATA LIKE '%Pw-%'"), nullptr, adCmdText);
    CComVariant count = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
    // The type in which a count arrives depends on the database and its provider, so it is
    // converted before lVal is read.
    ASSERT_EQ(count.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(count.lVal, 0);
    // Both rows come from the first session; the refused login leaves neither a login nor a logout
    // row.
    EXPECT_EQ(LogSources(), (std::vector<std::string>{"VTL_LOGIN", "VTL_LOGOUT"}));
}

TEST_P(LoginSteps, TheUserAdministrationCallsRunOnTheUsersOwnRecord) {
    // A user id that would end the criterion's literal or be read as a reference, were it not
    // written into the literal as it stands; its twin must not be found in its place. Without the
    // demo's module of the user administration, the call of OnLogin shows where it runs.
    Run("DELETE FROM CONFIGURATION2 WHERE TYPE = 'C' AND NAME = 'Modules' AND PARENT = "
        "(SELECT QELKEY FROM CONFIGURATION2 WHERE TYPE = 'C' AND "
        "NAME = 'Folder_UserAdministration')");
    AddUser("O'Brien$1", "ob-pw", 0, ", PERSON_QELKEY, ENVIRONMENT", ", 4711, 'MARK=found'");
    // The twin's name is what would remain if "$1" were replaced by nothing. Finding its record
    // instead would show as person 42 and MARK "twin".
    AddUser("O'Brien", "twin-pw", 0, ", PERSON_QELKEY, ENVIRONMENT", ", 42, 'MARK=twin'");
    auto session = Session(m_made.ini_file);
    ASSERT_EQ(Login(*session, "O'Brien$1", "ob-pw"), 0);
    EXPECT_TRUE(testsupport::LogMessages(3670).empty()) << ReadFile("errlog.err");
    // The user's person key and environment statements reach the session.
    EXPECT_EQ(session->GetEnvString("USER_PERSON_QELKEY"), "4711.00000");
    // MARK comes from the ENVIRONMENT column of the user's own row, so its value tells which of
    // the two records was read.
    EXPECT_EQ(session->GetEnvString("MARK"), "found");
    // No module defines OnLogin: the call of it on the user's record is logged as unknown.
    const std::vector<std::string> unknown = testsupport::LogMessages(5200);
    // Exactly one call is expected, and the assertion keeps the index below within the list.
    ASSERT_EQ(unknown.size(), 1u) << ReadFile("errlog.err");
    EXPECT_EQ(unknown[0], "(FOLDER_USERADMINISTRATION, Etype:VTL.USER)Public not found: "
                          "\"OnLogin\"  ");
}

INSTANTIATE_TEST_SUITE_P(Personalities, LoginSteps, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // True must give "Oracle", as the same parameter reaches the
                             // fixture's constructor as its oracle flag.
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
