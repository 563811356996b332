/*
 * Follows a session from its creation to its last release. The first tests use sessions without a
 * login and check reference counts, the trace of the destructor and the plain accessors; the later
 * ones log in on a test database and check session numbers, groups and what happens at the end.
 * Much of the end can be seen only in errlog.err, so those tests release the session first and
 * then count lines in the log.
 */
#include "session/vantrel_user.h"

#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "interfaces/vantrel_user_interface.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// How many lines of errlog.err hold the text.
int LogLinesWith(const std::string& text) {
    // As long as nothing was logged there may be no file, which counts as 0.
    if (!std::filesystem::exists("errlog.err"))
        return 0;
    const std::string log = testsupport::ReadFile("errlog.err");
    int count = 0;
    // The search goes on one character behind the last hit; from the hit itself it would find the
    // same place for ever.
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

TEST(SessionLifecycle, CreateHandsOutTheFirstReferenceOfACOMObject) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    // AddRef answers the new count, so 2 proves that Create handed out exactly one reference.
    EXPECT_EQ(session->AddRef(), 2u);
    EXPECT_EQ(session->Release(), 1u);

    struct Case {
        const char* name;
        const IID& iid;
        HRESULT want;
    };
    const Case kCases[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"IDispatch", IID_IDispatch, S_OK},
        {"IVantrelUser", IID_IVantrelUser, S_OK},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        void* out = nullptr;
        EXPECT_EQ(session->QueryInterface(c.iid, &out), c.want);
        if (out != nullptr) {
            // QueryInterface added a reference for the caller; giving it back must lead to the 1
            // held by the smart pointer.
            EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u);
        }
    }
    // The all-zero id gives the session itself without a reference.
    void* self = nullptr;
    ASSERT_EQ(session->QueryInterface(IID_NULL, &self), S_OK);
    EXPECT_EQ(self, static_cast<void*>(session.p));
    // The count rises from 1 to 2; had the request with IID_NULL taken a reference, it would be 3
    // here.
    EXPECT_EQ(session->AddRef(), 2u);
    session->Release();
}

TEST(SessionLifecycle, TheDestructorTracesOnlyWithATestLevel) {
    struct Case {
        const char* level;
        int want;
    };
    const Case kCases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}};
    // The log keeps the lines of earlier cases, so the expected number is a running sum: 0, 0 and
    // then 1.
    int written = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.level ? c.level : "(unset)");
        CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        if (c.level != nullptr)
            session->GetEnvironment().exec((std::string("_QEL_TEST_=") + c.level).c_str());
        // This drops the only reference, so the destructor has run and written its line before the
        // log is counted.
        session.Release();
        written += c.want;
        // A session that never logged in keeps the number 0; the count is the final-release one.
        EXPECT_EQ(LogLinesWith("CVANTRELUser-Object 0 (-1073741823): Dtor Called  , errno="),
                  written);
    }
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2128), 0);
}

TEST(SessionLifecycle, AccessorsOfTheSessionsOwnMembers) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->GetConfigurationTree(), nullptr);
    EXPECT_EQ(session->GetMenuCommands(), nullptr);
    EXPECT_EQ(session->GetApplication(), nullptr);
    EXPECT_EQ(session->GetCallDepth(), 0);
    EXPECT_FALSE(session->IsLoggedIn());
    EXPECT_EQ(session->GetBreakEnum(), 0);
    session->SetBreakEnum(1);
    EXPECT_EQ(session->GetBreakEnum(), 1);
    // The flag is 0 or 1, whatever was set.
    session->SetBreakEnum(0);
    EXPECT_EQ(session->GetBreakEnum(), 0);
    session->SetBreakEnum(-7);
    EXPECT_EQ(session->GetBreakEnum(), 1);
    // The session has neither a login nor an application here, and the call is answered with a
    // code instead of an exception.
    EXPECT_EQ(session->DispatchFunction(nullptr, "AnyFunction", "arg", nullptr), -117);
    EXPECT_FALSE(session->FunctionExists(nullptr, "AnyFunction"));

    // Keys are cached by the text upper-cased without its trailing blanks.
    session->CacheKey("c:\\docs\\\xe4nderung.doc  \t", "1001.00000");
    struct Case {
        const char* text;
        bool found;
    };
    const Case kCases[] = {
        {"C:\\DOCS\\\xc4NDERUNG.DOC", true},
        {"c:\\docs\\\xe4nderung.doc ", true},
        {" c:\\docs\\\xe4nderung.doc", false},
        {"c:\\docs\\other.doc", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The preset text shows that a miss leaves the caller's string as it was.
        std::string key = "(none)";
        EXPECT_EQ(session->FindCachedKey(c.text, key), c.found);
        EXPECT_EQ(key, c.found ? "1001.00000" : "(none)");
    }
}

class SessionLoginLifecycle : public logintest::LoginOnDatabase {
protected:
    // Makes a new session with each call. The login is checked with EXPECT because the ASSERT
    // macros return without a value and cannot be used in a function that has a result.
    CComPtr<CVANTRELUser> LoggedIn(const char* options = "") {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file, options);
        EXPECT_EQ(Login(*session, "DEMO", m_made.demo_password), 0);
        return session;
    }
};

// The refused login takes no number: the first session that gets in is still 0.
TEST_F(SessionLoginLifecycle, LoginsAreNumberedInTheOrderTheyConnect) {
    CComPtr<CVANTRELUser> refused = Session(m_made.ini_file);
    EXPECT_NE(Login(*refused, "DEMO", "wrong"), 0);
    EXPECT_FALSE(refused->IsLoggedIn());

    // A braced list is evaluated from left to right, so the index in the array is also the order
    // of the logins.
    const CComPtr<CVANTRELUser> sessions[] = {LoggedIn(), LoggedIn(), LoggedIn()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sessions[i]->IsLoggedIn());
        EXPECT_EQ(sessions[i]->GetSessionNumber(), i);
    }
    // A second login of a logged-in session answers 0 at once, whatever its password.
    EXPECT_EQ(Login(*sessions[0], "DEMO", "wrong"), 0);
    EXPECT_EQ(sessions[0]->GetSessionNumber(), 0);
    // Neither the refused login nor the repeated one used up a number, so the fourth session gets
    // 3.
    EXPECT_EQ(LoggedIn()->GetSessionNumber(), 3);
}

// The sessions are temporaries that end with their statement, yet their numbers are not given out
// again. A session without the web option goes on in the same count and gets 3.
TEST_F(SessionLoginLifecycle, WebSessionsAreNumberedFromOne) {
    EXPECT_EQ(LoggedIn("-web")->GetSessionNumber(), 1);
    EXPECT_EQ(LoggedIn("-web")->GetSessionNumber(), 2);
    EXPECT_EQ(LoggedIn()->GetSessionNumber(), 3);
}

TEST_F(SessionLoginLifecycle, LoginsOnSeveralThreadsNeverShareANumber) {
    constexpr int kThreads = 4;
    CComPtr<CVANTRELUser> sessions[kThreads];
    // The sessions are made on one thread beforehand, so that the logins alone run side by side.
    for (CComPtr<CVANTRELUser>& session : sessions)
        session = Session(m_made.ini_file);
    std::vector<std::thread> threads;
    HRESULT results[kThreads] = {};
    // The index is copied into each thread because the loop changes it while they run. Each thread
    // writes its own element of results, which needs no lock, and the array is read after all
    // joins.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i] { results[i] = Login(*sessions[i], "DEMO", m_made.demo_password); });
    for (std::thread& thread : threads)
        thread.join();
    std::set<int> numbers;
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(results[i], 0) << i;
        numbers.insert(sessions[i]->GetSessionNumber());
    }
    // The set drops duplicates, so a shared number would leave fewer than four. Which thread got
    // which number is left open.
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(SessionLoginLifecycle, TheLoginLoadsTheUsersGroups) {
    const CComPtr<CVANTRELUser> session = LoggedIn();
    // LoadGroups is not called by the test, so the group can come only from the login.
    EXPECT_TRUE(session->IsInGroup("demo"));
    EXPECT_FALSE(session->IsAdministrator());
}

TEST_F(SessionLoginLifecycle, FinalReleaseDeletesTheDefaultConnection) {
    const CComPtr<CVANTRELUser> session = LoggedIn();
    ASSERT_NE(session->GetDefaultConnection(), nullptr);
    // Called directly while the test still holds its reference, so the object can be asked
    // afterwards whether the connection is gone.
    session->FinalRelease();
    EXPECT_EQ(session->GetDefaultConnection(), nullptr);
}

TEST_F(SessionLoginLifecycle, TheLastReleaseTracesTheSessionNumber) {
    // This session takes the number 0 and ends at once without a test level, so it writes no
    // trace; the next one is number 1.
    LoggedIn();
    CComPtr<CVANTRELUser> session = LoggedIn("_QEL_TEST_=1");
    session.Release();
    EXPECT_EQ(LogLinesWith("CVANTRELUser-Object 1 (-1073741823): Dtor Called  "), 1);
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2128), 0);
}

// The trace shows that the destructor ran, and the missing 2128 lines that it coped with a
// configuration tree that was never loaded.
TEST_F(SessionLoginLifecycle, ASessionWhoseLoginFailedEndsWithoutConfiguration) {
    CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
    session->GetEnvironment().exec("_QEL_TEST_=1");
    EXPECT_NE(Login(*session, "DEMO", "wrong"), 0);
    EXPECT_EQ(session->GetConfigurationTree(), nullptr);
    session.Release();
    EXPECT_EQ(LogLinesWith("Dtor Called"), 1);
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2128), 0);
}

// A configuration change the session's end cannot save is lost, told with the database's reason,
// and the rest of the end runs: no exception skips it.
TEST_F(SessionLoginLifecycle, ASaveThatFailsAtTheEndIsToldWithItsReason) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    Configuration* configuration = session->GetConfigurationTree();
    ASSERT_NE(configuration, nullptr);
    ASSERT_NE(configuration->GetRoot(), nullptr);
    // The new attribute gives the session's end something to save; the table is dropped only
    // afterwards, so that the save at the release is what fails.
    ASSERT_NE(configuration->GetRoot()->CreateAttribute("Note", "unsaved", true, 0), nullptr);
    Run("DROP TABLE CONFIGURATION2");
    session.Release();
    // The destructor's general handler must not have been reached: the failure is dealt with at
    // the save, so that the remaining steps still run.
    EXPECT_EQ(LogLinesWith("Unhandled Exception in CVANTRELUser::~CVANTRELUser"), 0);
    const std::vector<std::string> lines = testsupport::LogMessages(2128);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("The configuration changes of the session cannot be saved at its end "
                            "and are lost: "),
              std::string::npos)
        << lines[0];
    // The name of the dropped table can come only from the database's own message, which shows
    // that the reason was passed on.
    EXPECT_NE(lines[0].find("CONFIGURATION2"), std::string::npos) << lines[0];
}

} // namespace
