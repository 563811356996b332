// The session's interval tasks: DbDatasync runs the session's task list once, in the web-server
// role again until a run finds nothing to do; a run that leads back into it, and a task that
// throws, end as the client expects.
#include "session/vantrel_user.h"

#include "jobs/interval_task_list.h"
#include "platform/os/process_clock.h"
#include "session/application_role.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

std::int64_t g_now = 0;
std::int64_t TestNow() {
    return g_now;
}

// A run-once task that appends its name to the trail and then does what it was given.
class TrailTask : public CIntervalTask {
public:
    TrailTask(const char* name, std::string& trail, std::function<int(ISession*)> work)
        : CIntervalTask(name, true, 0), m_trail(trail), m_work(std::move(work)) {}
    int Execute(ISession* session) override {
        m_trail += GetName();
        return m_work ? m_work(session) : 0;
    }

private:
    std::string& m_trail;
    std::function<int(ISession*)> m_work;
};

class SessionIntervalTasksTest : public testing::Test {
protected:
    void SetUp() override {
        g_now = 1000;
        platform::os::SetProcessClockSource(&TestNow);
    }
    void TearDown() override { platform::os::SetProcessClockSource(nullptr); }

    static CComPtr<CVANTRELUser> Session(const char* options) {
        CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        session->SetStartOptions(options);
        session->InitStartupEnvironment();
        session->GetApplicationRole()->Init(session->GetStartOptions().GetCommandLine());
        return session;
    }
    // Three due normal tasks with the work of the second; the clock then moves past their making.
    void AddThree(CVANTRELUser& session, std::function<int(ISession*)> second = nullptr) {
        CIntervalTaskList& list = session.GetIntervalTaskList();
        list.AddTask(std::make_unique<TrailTask>("A", m_trail, nullptr), false);
        list.AddTask(std::make_unique<TrailTask>("B", m_trail, std::move(second)), false);
        list.AddTask(std::make_unique<TrailTask>("C", m_trail, nullptr), false);
        g_now += 1;
    }

    std::string m_trail;
};

TEST_F(SessionIntervalTasksTest, AWebServerRunsTheTasksUntilARunFindsNothing) {
    struct Case {
        const char* options;
        bool webServer;
        HRESULT want;
        const char* wantTrail;
    } cases[] = {
        {"", false, 0x50000104, "A"},
        {"-web", true, 0x50000100, "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        m_trail.clear();
        CComPtr<CVANTRELUser> session = Session(c.options);
        ASSERT_EQ(session->GetApplicationRole()->IsWebServer(), c.webServer);
        EXPECT_EQ(session->DbDatasync(), 0x50000100) << "nothing to run";
        AddThree(*session);
        EXPECT_EQ(session->DbDatasync(), c.want);
        EXPECT_EQ(m_trail, c.wantTrail);
    }
}

TEST_F(SessionIntervalTasksTest, ACallFromInsideARunAnswersZeroWithoutRunning) {
    CComPtr<CVANTRELUser> session = Session("-web");
    HRESULT inner = -1;
    AddThree(*session, [&](ISession* running) {
        inner = running->DbDatasync();
        return 0;
    });
    EXPECT_EQ(session->DbDatasync(), 0x50000100);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(m_trail, "ABC") << "the inner call ran nothing";
}

TEST_F(SessionIntervalTasksTest, ATaskThatThrowsEndsTheCallWithTheResultSoFar) {
    CComPtr<CVANTRELUser> session = Session("-web");
    AddThree(*session, [](ISession*) -> int { throw std::runtime_error("task failed"); });
    // The first run (A) ended well; the second ended in the exception.
    EXPECT_EQ(session->DbDatasync(), 0x50000104);
    EXPECT_EQ(m_trail, "AB");
    // The thrown task is gone and the session runs again.
    EXPECT_EQ(session->DbDatasync(), 0x50000100);
    EXPECT_EQ(m_trail, "ABC");
}

} // namespace
