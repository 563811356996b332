#include "script/last_created_process.h"

#include "base/product_identity.h"
#include "helper_process.h"
#include "platform/os/process.h"
#include "script/qelenv.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::ReadFile;

std::string Var(const QELENV& env, const char* name) {
    return env.get(name).value_or("<unset>");
}

TEST(LastCreatedProcess, PublishesTheStartedProcess) {
    QELENV env;
    LastCreatedProcess record(&env);
    record.Set(nullptr, 0, nullptr, 0, nullptr);
    for (const char* name : {"STARTED_PROCESSID", "STARTED_THREADID", "STARTED_PROCESSHANDLE",
                             "STARTED_THREADHANDLE", "STARTED_PROCESSNAME"}) {
        EXPECT_EQ(Var(env, name), "") << name;
    }

    const std::string helper = testhelper::UniqueHelper("pub");
    const PROCESS_INFORMATION info = testhelper::StartSleeper(helper, 30000);
    ASSERT_NE(info.hProcess, nullptr);
    record.Set(info.hProcess, info.dwProcessId, info.hThread, info.dwThreadId, "helper.exe");
    const std::string id = std::to_string(info.dwProcessId);
    EXPECT_EQ(Var(env, "STARTED_PROCESSID"), id);
    EXPECT_EQ(Var(env, "STARTED_THREADID"), id);
    EXPECT_EQ(Var(env, "STARTED_PROCESSHANDLE"),
              std::to_string(reinterpret_cast<std::intptr_t>(info.hProcess)));
    EXPECT_EQ(Var(env, "STARTED_THREADHANDLE"), "");
    EXPECT_EQ(Var(env, "STARTED_PROCESSNAME"), "helper.exe");
    EXPECT_EQ(record.WaitForInputIdle(1000), 0);
    EXPECT_EQ(record.Kill(), 0);

    // Clearing forgets the process but leaves the variables.
    record.Clear();
    EXPECT_EQ(Var(env, "STARTED_PROCESSNAME"), "helper.exe");
    EXPECT_EQ(record.WaitForInputIdle(10), -2);
    EXPECT_EQ(record.WaitWhileRunning(10, false), -2);
    EXPECT_EQ(record.Kill(), -2);
    // Without trace bit nothing of the normal outcomes is logged.
    EXPECT_EQ(ReadFile("errlog.err"), "");
}

TEST(LastCreatedProcess, WaitsUntilTheProcessEnds) {
    QELENV env;
    LastCreatedProcess record(&env);
    const std::string helper = testhelper::UniqueHelper("wait");
    const PROCESS_INFORMATION info = testhelper::StartSleeper(helper, 1000);
    record.Set(info.hProcess, info.dwProcessId, info.hThread, info.dwThreadId, "sleeper");

    EXPECT_EQ(record.WaitWhileRunning(0, true), -2); // a pumping wait of 0 ms looks at nothing
    EXPECT_EQ(record.WaitWhileRunning(20, false), 1);
    EXPECT_EQ(record.WaitWhileRunning(20, true), 1);
    EXPECT_EQ(record.WaitWhileRunning(20000, false), 0);
    EXPECT_EQ(record.WaitWhileRunning(0, false), 0);
    EXPECT_EQ(record.WaitWhileRunning(10, true), 0);
    // Ended long ago: nothing to kill.
    EXPECT_EQ(record.Kill(), 0);
}

TEST(LastCreatedProcess, TracesWithDebugBitZero) {
    CProductIdentity::GetInstance()->SetDebugMaskForTest(1);
    QELENV env;
    LastCreatedProcess record(&env);
    EXPECT_EQ(record.WaitWhileRunning(10, false), -2);
    EXPECT_EQ(record.Kill(), -2);

    const std::string helper = testhelper::UniqueHelper("trace");
    const PROCESS_INFORMATION info = testhelper::StartSleeper(helper, 30000);
    record.Set(info.hProcess, info.dwProcessId, info.hThread, info.dwThreadId, nullptr);
    EXPECT_EQ(record.WaitWhileRunning(10, false), 1);
    EXPECT_EQ(record.Kill(), 0);
    EXPECT_EQ(record.WaitWhileRunning(5000, false), 0);
    EXPECT_EQ(record.Kill(), 0);

    const std::string log = ReadFile("errlog.err");
    for (const char* line : {
             "last Process running? no Last Process definied",
             "Kill last Process: no last Process definied",
             "last Process still running \"unknown ProcessName\" (timeout=10 msec)",
             "last Process still running \"unknown ProcessName\" . Will be killed!",
             "last Process \"unknown ProcessName\" successfully killed!",
             "last Process not running \"unknown ProcessName\" (WAIT_OBJECT_0)",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST(LastCreatedProcess, ReportsAFailedWaitAlways) {
    QELENV env;
    LastCreatedProcess record(&env);
    // A handle that names no process: every wait fails.
    record.Set(reinterpret_cast<HANDLE>(std::intptr_t{999999}), 4711, nullptr, 0, "gone");
    EXPECT_EQ(record.WaitWhileRunning(10, false), -3);
    EXPECT_EQ(record.WaitWhileRunning(10, true), -3);
    EXPECT_EQ(record.Kill(), -3);
    const std::string log = ReadFile("errlog.err");
    EXPECT_NE(log.find("last Process running? \"gone\" (Error calling WaitForSingleObject! "
                       "lasError=0x00000009)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("last Process running? \"gone\" (Error calling "
                       "MsgWaitForMultipleObjects! lasError=0x00000009)"),
              std::string::npos)
        << log;
}

TEST(LastCreatedProcess, KillFromAnotherThreadEndsAWait) {
    QELENV env;
    LastCreatedProcess record(&env);
    const std::string helper = testhelper::UniqueHelper("watch");
    const PROCESS_INFORMATION info = testhelper::StartSleeper(helper, 60000);
    record.Set(info.hProcess, info.dwProcessId, info.hThread, info.dwThreadId, "job");

    auto waiter =
        std::async(std::launch::async, [&] { return record.WaitWhileRunning(30000, false); });
    // The waiting session thread holds no lock the watchdog needs, and the record may even be
    // cleared while the wait still uses the handle.
    ASSERT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_EQ(record.Kill(), 0);
    record.Clear();
    // 0: the program ended within the wait (a wait that ran out of time answers 1).
    EXPECT_EQ(waiter.get(), 0);
}

} // namespace

namespace {

TEST(LastCreatedProcess, KillEndsTheProgramsOfItsProcessGroup) {
    QELENV env;
    LastCreatedProcess record(&env);
    testsupport::TempDir dir;
    const std::string pidFile = dir.file("pid");
    // A shell that starts a program of its own and waits for it, as a job line does.
    platform::os::SpawnOptions options;
    options.ownProcessGroup = true;
    PROCESS_INFORMATION info{};
    ASSERT_EQ(platform::os::SpawnProcess({"sh", "-c",
                                          "sleep 600 & echo $! > " + pidFile + ".tmp; mv " +
                                              pidFile + ".tmp " + pidFile + "; wait"},
                                         info, nullptr, options),
              0);
    record.Set(info.hProcess, info.dwProcessId, info.hThread, info.dwThreadId, "sh");
    std::string pid;
    for (int i = 0; i < 3000 && (pid = ReadFile(pidFile)).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(pid.empty());
    const pid_t program = std::stoi(pid);
    ASSERT_EQ(getpgid(program), static_cast<pid_t>(info.dwProcessId)) << "the shell's group";

    EXPECT_EQ(record.Kill(), 0);
    EXPECT_EQ(record.WaitWhileRunning(30000, false), 0);
    // The program, a child of the shell, has ended too (a zombie until its new parent reaps it).
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; ++i) {
        const std::string stat = ReadFile("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
        const std::size_t state = stat.rfind(") ");
        gone = stat.empty() || state == std::string::npos || stat[state + 2] == 'Z' ||
               stat[state + 2] == 'X';
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

} // namespace
