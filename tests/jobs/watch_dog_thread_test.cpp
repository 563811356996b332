// The watchdog of a job server: the time-out count, the kill of the job's last process, the
// escalation while a job stays over its time, the alerts, and the thread's start and stop.
// Ticks are driven by the tests themselves (the job-clock second is made an hour long, so the
// thread never ticks on its own) except where the thread itself is under test.
#include "jobs/watch_dog_thread.h"

#include "jobs/watch_dog_alerts.h"
#include "platform/os/job_clock.h"
#include "platform/os/process.h"
#include "platform/os/wait_result.h"
#include "script/last_created_process.h"
#include "session/application_role.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::ScriptedClient;

// A "write" program for the alerts: each run leaves a file "alert.<pid>" in the directory of
// ALERT_OUT with its arguments and its standard input.
constexpr const char* kAlertProgram =
    "#!/bin/sh\n"
    "out=\"$ALERT_OUT/alert.$$\"\n"
    "{ printf 'args=%s' \"$#\"; printf '|%s' \"$@\"; printf '|'; cat; } > "
    "\"$out.tmp\"\n"
    "mv \"$out.tmp\" \"$out\"\n";

int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// The texts left by the alert program once count runs have finished (waits up to 30 s).
std::vector<std::string> AlertOutputs(const std::filesystem::path& dir, std::size_t count) {
    std::vector<std::string> outputs;
    for (int i = 0; i < 3000; ++i) {
        outputs.clear();
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("alert.") && !name.ends_with(".tmp"))
                outputs.push_back(testsupport::ReadFile(entry.path().string()));
        }
        if (outputs.size() >= count)
            break;
        std::this_thread::sleep_for(10ms);
    }
    return outputs;
}

class WatchDogTest : public testing::Test {
protected:
    void SetUp() override {
        platform::os::SetJobSecondLength(std::chrono::hours(1));
        m_session->SetStartOptions("\"vantrel\" -jobserver");
        m_session->InitStartupEnvironment();
        m_session->GetApplicationRole()->Init(m_session->GetStartOptions().GetCommandLine());
        m_session->GetApplicationRole()->SetJobServerRunning(true);
        m_session->SetUserInteraction(m_client);
        std::filesystem::create_directories(m_bin.path());
        testsupport::WriteFile(m_bin.file("write"), kAlertProgram);
        std::filesystem::permissions(m_bin.file("write"), std::filesystem::perms::owner_all);
        Put("PATH=" + m_bin.path().string() + ":/usr/bin:/bin");
        Put("ALERT_OUT=" + m_bin.path().string());
    }
    void TearDown() override { platform::os::SetJobSecondLength(0ms); }

    void Put(const std::string& text) {
        m_session->GetEnvironment().put(text.c_str());
        m_session->GetEnvironment().setExportVar(text.substr(0, text.find('=')).c_str());
    }
    // Restart requests the client has seen (each ends with "QUITVANTREL" "1").
    int Restarts() const {
        int count = 0;
        for (const auto& call : m_client->CallsOf("Command"))
            count += call.args.size() >= 2 && call.args[0] == "QUITVANTREL" && call.args[1] == "1";
        return count;
    }
    // Starts a job: time-out of seconds, the count running.
    static void StartJob(CWatchDogThread& watchDog, int seconds) {
        watchDog.SetIdle(true);
        watchDog.SetTimeout(seconds);
        watchDog.SetIdle(false);
    }
    static void Ticks(CWatchDogThread& watchDog, int count) {
        for (int i = 0; i < count; ++i)
            watchDog.Tick();
    }

    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    CComPtr<ScriptedClient> m_client = ScriptedClient::Create();
    testsupport::TempDir m_bin;
};

TEST_F(WatchDogTest, CountsDownKillsAndEscalatesTickByTick) {
    struct Case {
        const char* name;
        int timeout;
        // Ticks while timing, then whether the job comes back before going over time.
        int timingTicks;
        bool jobReturns;
        int overTicks;
        const char* alertUsers;
        int testMask;
        int wantNoProcessLines;
        int wantMinuteKills;
        int wantAlerts;
        int wantRestarts;
        bool wantTraceFile;
    } cases[] = {
        {"within its time", 3, 3, true, 5, "alice", 0x800, 0, 0, 0, 0, true},
        {"time-out, no process", 1, 2, false, 0, "", 0, 1, 0, 0, 0, false},
        {"182 s over time", 0, 1, false, 182, "alice", 0x800, 1, 3, 1, 2, true},
        {"no alert users", 0, 1, false, 182, "", 0, 1, 3, 0, 2, false},
        {"mask without 0x800", 0, 1, false, 90, "alice", 0x7ff, 1, 1, 1, 0, false},
    };
    const std::filesystem::path home = std::filesystem::current_path();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its logs in a folder of its own.
        const std::filesystem::path folder = home / ("case" + std::to_string(++number));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        m_client->ClearCalls();
        Put(std::string("JobServerAlertUser=") + c.alertUsers);
        m_session->GetEnvironment().exec(("_QEL_TEST_=" + std::to_string(c.testMask)).c_str());
        CWatchDogThread watchDog(m_session.p);
        StartJob(watchDog, c.timeout);
        watchDog.AddCommand("first line");
        Ticks(watchDog, c.timingTicks);
        if (c.jobReturns) {
            EXPECT_FALSE(watchDog.IsIdle()) << "the count has just reached 0";
            watchDog.SetIdle(true);
        } else {
            EXPECT_TRUE(watchDog.IsIdle());
            EXPECT_TRUE(watchDog.IsWatching()) << "over time";
        }
        Ticks(watchDog, c.overTicks);
        EXPECT_EQ(watchDog.OverTimeSeconds(), c.jobReturns ? 0 : c.overTicks);
        const std::vector<std::string> log = testsupport::LogMessages(1000);
        EXPECT_EQ(CountContaining(log, "no last created Process to kill"), c.wantNoProcessLines);
        EXPECT_EQ(CountContaining(log, "one more minute over time und Job"), c.wantMinuteKills);
        EXPECT_EQ(CountContaining(log, "$STARTED_PROCESSNAME is empty"), c.wantMinuteKills);
        EXPECT_EQ(CountContaining(log, "sent message to alice"), c.wantAlerts);
        EXPECT_EQ(Restarts(), c.wantRestarts);
        EXPECT_EQ(std::filesystem::exists("JobServer.Log"), c.wantTraceFile);
        if (c.wantAlerts > 0) {
            const auto outputs = AlertOutputs(m_bin.path(), 1);
            ASSERT_EQ(outputs.size(), 1u);
            EXPECT_EQ(outputs[0], "args=1|alice|VANTREL Jobserver: Jobserver locked!\n");
        }
        for (const auto& entry : std::filesystem::directory_iterator(m_bin.path())) {
            if (entry.path().filename().string().starts_with("alert."))
                std::filesystem::remove(entry.path());
        }
        if (c.wantTraceFile && c.timeout > 0) {
            const std::string trace = testsupport::ReadFile("JobServer.Log");
            EXPECT_NE(trace.find("Set Timeout=3"), std::string::npos) << trace;
        }
        if (c.wantTraceFile && c.timeout == 0) {
            const std::string trace = testsupport::ReadFile("JobServer.Log");
            EXPECT_NE(trace.find("0. Command:   first line"), std::string::npos) << trace;
            EXPECT_NE(trace.find("Kill LCP \"???\"-> retval=-2"), std::string::npos) << trace;
        }
        std::filesystem::current_path(home);
    }
}

TEST_F(WatchDogTest, KillsTheJobsProcessAndLaterOnlyItsOwnProcessesOfThatName) {
    // The job's process, recorded as the session's last created process.
    PROCESS_INFORMATION job{};
    ASSERT_EQ(platform::os::SpawnProcess({"sleep", "600"}, job), 0);
    LastCreatedProcess* last = m_session->GetLastCreatedProcess();
    ASSERT_NE(last, nullptr);
    last->Set(job.hProcess, job.dwProcessId, nullptr, 0, "sleep");
    // Another process of that name started from here, and one that is not this process's.
    PROCESS_INFORMATION ours{};
    ASSERT_EQ(platform::os::SpawnProcess({"sleep", "600"}, ours), 0);
    testsupport::TempDir dir;
    const std::string pidFile = dir.file("pid");
    PROCESS_INFORMATION starter{};
    ASSERT_EQ(
        platform::os::SpawnProcess(
            {"sh", "-c", "sleep 600 </dev/null >/dev/null 2>&1 & echo $! > " + pidFile}, starter),
        0);
    ASSERT_EQ(WaitForSingleObject(starter.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(starter.hProcess);
    const pid_t foreign = std::stoi(testsupport::ReadFile(pidFile));

    CWatchDogThread watchDog(m_session.p);
    StartJob(watchDog, 0);
    watchDog.Tick();
    EXPECT_EQ(last->WaitWhileRunning(30000, false), 0) << "killed at its time-out";
    EXPECT_NE(CountContaining(testsupport::LogMessages(1000), "last created Process (sleep) not "
                                                              "running any more"),
              0);
    Ticks(watchDog, 60);
    EXPECT_EQ(WaitForSingleObject(ours.hProcess, 30000), WAIT_OBJECT_0)
        << "a minute over time: this process's processes of the name end";
    CloseHandle(ours.hProcess);
    EXPECT_EQ(kill(foreign, 0), 0) << "a process of the name that is not ours lives on";
    kill(foreign, SIGKILL);
}

TEST_F(WatchDogTest, AlertsGoToSingleCheckedNamesWithTheTextOnStandardInput) {
    Put("JobServerAlertUsers=\"bob smith\" (carol) -x " + std::string(300, 'n') + " \"\" dave");
    Put("JobServerAlertInfo=" + std::string(250, 'a') + "\"quoted\" and more");
    std::vector<std::string> lines;
    const int started = jobs::SendAlerts(
        *m_session, true,
        [](void* owner, const char* line) {
            static_cast<std::vector<std::string>*>(owner)->push_back(line);
        },
        &lines);
    EXPECT_EQ(started, 3);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(CountContaining(lines, "sent message to "), 3);
    EXPECT_EQ(CountContaining(lines, "Error calling: write -x "), 1);
    EXPECT_EQ(CountContaining(lines, "Error calling: write  "), 1) << "the empty name";
    EXPECT_EQ(CountContaining(lines, " (22 - 16)"), 3);
    const std::string text =
        "(Message Repeated) VANTREL Jobserver: " + std::string(250, 'a') + "'quote\n";
    const auto outputs = AlertOutputs(m_bin.path(), 3);
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(CountContaining(outputs, "args=1|bob smith|" + text), 1);
    EXPECT_EQ(CountContaining(outputs, "args=1|(carol)|" + text), 1);
    EXPECT_EQ(CountContaining(outputs, "args=1|dave|" + text), 1);
}

TEST(WatchDogAlerts, NamesAndTexts) {
    struct Case {
        const char* list;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"  a   b ", {"a", "b"}},
        {"\"x y\" (p q) z", {"x y", "(p q)", "z"}},
        {"a\"b c\"d", {"ab cd"}},
        {"(unclosed x", {"(unclosed x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jobs::SplitAlertNames(c.list), c.names) << c.list;
    struct NameCase {
        std::string name;
        bool valid;
    } names[] = {{"", false},
                 {"-x", false},
                 {"bob", true},
                 {std::string(255, 'n'), true},
                 {std::string(256, 'n'), false},
                 {"a-b", true}};
    for (const NameCase& c : names)
        EXPECT_EQ(jobs::IsAlertName(c.name), c.valid) << c.name;
    EXPECT_EQ(jobs::AlertText("say \"hi\""), "say 'hi'");
    EXPECT_EQ(jobs::AlertText(std::string(300, 'x')).size(), 256u);
}

TEST_F(WatchDogTest, TheThreadTicksOnItsOwnAndStopsAtOnce) {
    platform::os::SetJobSecondLength(2ms);
    {
        CWatchDogThread watchDog(m_session.p);
        StartJob(watchDog, 3);
        // The thread counts the time-out down and kills: the job is then over time.
        for (int i = 0; i < 30000 && !watchDog.IsIdle(); ++i)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(watchDog.IsIdle());
        EXPECT_TRUE(watchDog.IsRunning());
        watchDog.SetIdle(true);
        watchDog.Stop();
        EXPECT_FALSE(watchDog.IsRunning());
    }
    // A second an hour long: Stop wakes the waiting thread instead of waiting for its tick (a
    // Stop that waited would hold the test for an hour, past any limit of the test run).
    platform::os::SetJobSecondLength(std::chrono::hours(1));
    {
        CWatchDogThread watchDog(m_session.p);
        StartJob(watchDog, 1200);
        watchDog.Stop();
        EXPECT_FALSE(watchDog.IsRunning());
        watchDog.Stop();
    }
}

} // namespace
