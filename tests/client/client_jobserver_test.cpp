// The job server as the console client runs it against a fresh demo database: jobs made by
// "___JobCreate" for the drawing "Status demo", "vantrel jobserver --until-idle" working them off
// with its status lines, the job type chosen before preselected, the refusals of the command, the
// missing job-server dialog, two job servers in two processes working off one queue, each job run
// once, and the job of a killed job server put back into the queue.
#include "client_program.h"
#include "typed_client.h"

#include "platform/ado/connection.h"
#include "support/query_rows.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "tools/server_connection.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;
using clienttest::WaitClient;
using testsupport::Lines;

// A client program started in the background as the demo user, its input, output and error in
// files of its own ("<tag>.in", "<tag>.out", "<tag>.err").
pid_t StartClient(const std::vector<std::string>& args, const std::string& password,
                  const std::string& tag) {
    return clienttest::StartClient(clienttest::DemoCall(args, password), tag);
}

// A job after the next one a tenth of a second later.
constexpr const char* kFastPolls = "-DJobserverInterval=1";

class ClientJobServerTest : public clienttest::DemoDatabaseTest {
protected:
    void SetUp() override {
        DemoDatabaseTest::SetUp();
        m_element = Subst("ELEMENT", "NAME='Status demo'", "#(QELKEY)");
        m_touch = Subst("Folder_Jobserver_Type", "IDENT='TOUCH'", "#(QELKEY)");
    }
    std::string Subst(const char* folder, const char* where, const char* text) {
        const ClientRun run = AsDemo({"subst", "--folder", folder, "--where", where, text});
        EXPECT_EQ(run.status, 0) << Describe(run);
        return Lines(run.out).empty() ? "" : Lines(run.out).front();
    }
    void CreateJob(const std::string& type = "TOUCH") {
        const ClientRun run = AsDemo({"--key", m_element, "call", "___JobCreate", type});
        ASSERT_EQ(run.status, 0) << Describe(run);
        EXPECT_NE(run.out.find("___JobCreate -> 0"), std::string::npos) << Describe(run);
    }

    // The rows of the query as the database's server login sees them (support/query_rows.h).
    std::string Query(const std::string& statement) {
        return testsupport::QueryRows(Admin(), statement);
    }
    void Run(const std::string& statement) {
        Admin()->Execute(CComBSTR(std::string_view(statement)), nullptr,
                         adCmdText | adExecuteNoRecords);
    }
    _ConnectionPtr Admin() { return tools::OpenServerConnection(m_made); }

    // Starts a job server with the options, kills it with kill -9 while its job runs ("Job03")
    // and lets the job's program end: the job's ident and the killed server's process id.
    std::pair<std::string, pid_t> KillWhileRunning(const std::string& options) {
        // The job's program waits for the file "go", so the job is still running at the kill.
        const std::string folder = clienttest::DemoDatabaseFolder();
        {
            std::ofstream script(folder + "/wait.sh");
            script << "#!/bin/sh\nwhile [ ! -e go ]; do sleep 0.1; done\n";
        }
        std::filesystem::permissions(folder + "/wait.sh", std::filesystem::perms::owner_all);
        Run("UPDATE JOBSERVER SET CMD_DO_JOB = './wait.sh' + char(10) + "
            "'lastcreatedprocesswait(60000)' WHERE IDENT = 'TOUCH'");
        CreateJob();
        const std::string ident =
            Query("SELECT IDENT FROM JOBSERVER WHERE ENTITY_TYPE = 'QEL.JOBSERVER.EXEC'");
        const auto status = [&] {
            return Query("SELECT STATUSKEY FROM JOBSERVER WHERE IDENT = '" + ident + "'");
        };
        const pid_t server =
            StartClient({"jobserver", m_touch, "--", kFastPolls, options}, kDemoPassword, "srv");
        // The deadline is for a failing test only.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
        while (status() != "Job03" && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(server, SIGKILL);
        WaitClient(server, "srv");
        std::ofstream(folder + "/go").close();
        EXPECT_EQ(status(), "Job03");
        return {ident, server};
    }

    std::string m_element;
    std::string m_touch;
};

TEST_F(ClientJobServerTest, WorksOffTheJobsOfItsTypesUntilIdle) {
    CreateJob();
    CreateJob();
    const ClientRun run = AsDemo({"jobserver", "--until-idle", m_touch, "--", kFastPolls});
    ASSERT_EQ(run.status, 0) << Describe(run);
    // The console's lines of the session go to standard error, the command's own to standard
    // output.
    EXPECT_NE(run.err.find("[jobserver] Jobserver: wartende Jobs"), std::string::npos)
        << Describe(run);
    EXPECT_NE(run.out.find("[jobserver] stopped"), std::string::npos) << Describe(run);
    // The start line names the job by its ident, without the blanks its column pads it with.
    EXPECT_TRUE(
        std::regex_search(run.err, std::regex("\\[jobserver\\] .*: Job [0-9]+DEM gestartet: ")))
        << Describe(run);
    int done = 0;
    for (const auto& entry : std::filesystem::directory_iterator(clienttest::DemoDatabaseFolder()))
        done += entry.path().filename().string().ends_with(".done") ? 1 : 0;
    EXPECT_EQ(done, 2);
    const ClientRun listed = AsDemo({"select", "Folder_All_Jobserver", "STATUSKEY = 'Job04'"});
    EXPECT_EQ(listed.status, 0) << Describe(listed);
    EXPECT_NE(listed.out.find("2 records"), std::string::npos) << Describe(listed);
}

// A job-type name that matches none leaves the choice to the user; without a terminal no one
// makes it, so the list is cancelled and no job is made.
TEST_F(ClientJobServerTest, AJobTypeNoOneChoseMakesNoJob) {
    const ClientRun run = AsDemo({"--key", m_element, "call", "___JobCreate", "NOSUCH"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_NE(run.err.find("\n  0: TOUCH"), std::string::npos) << "the list is shown\n"
                                                               << Describe(run);
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"___JobCreate -> 12", "Errorlevel=12"}))
        << Describe(run);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM JOBSERVER WHERE ENTITY_TYPE = 'QEL.JOBSERVER.EXEC'"),
              "0");
}

// The job type the user chose is preselected at the session's next choice of a job type: once the
// input has ended that choice is taken, where a list without a preselection is cancelled.
TEST_F(ClientJobServerTest, TheJobTypeChosenBeforeIsTakenWhenTheInputHasEnded) {
    const ClientRun run =
        clienttest::RunAsDemoTyping({"--key", m_element, "call", "___ShellnoSubst",
                                     "___JobCreate(NOSUCH); ___JobCreate(NOSUCH)"},
                                    {kDemoPassword, "0"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_NE(run.err.find("\n  0: TOUCH", run.err.find("\n  0: TOUCH") + 1), std::string::npos)
        << "the list is shown twice\n"
        << Describe(run);
    EXPECT_NE(run.err.find("\n[client] index (empty: 0 TOUCH"), std::string::npos) << Describe(run);
    EXPECT_NE(run.out.find("___ShellnoSubst -> 0"), std::string::npos) << Describe(run);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM JOBSERVER WHERE ENTITY_TYPE = 'QEL.JOBSERVER.EXEC'"),
              "2");
}

TEST_F(ClientJobServerTest, RefusalsAndTheMissingDialog) {
    const ClientRun noKeys = AsDemo({"jobserver"});
    EXPECT_EQ(noKeys.status, 2) << Describe(noKeys);
    const ClientRun refused = AsDemo({"jobserver", "1) OR (1=1"});
    EXPECT_EQ(refused.status, 8) << Describe(refused);
    const ClientRun dialog = AsDemo({"call", "___JobServer", "--", "-jobserver"});
    EXPECT_EQ(dialog.status, 0) << Describe(dialog);
    EXPECT_NE(dialog.out.find("___JobServer -> -1"), std::string::npos) << Describe(dialog);
    EXPECT_NE(dialog.err.find("cannot open the job-server dialog"), std::string::npos)
        << Describe(dialog);
}

// A list that is no key list is refused with its reason; keys that name no job type are told
// on standard error and in the error log, and the job server runs for the others.
TEST_F(ClientJobServerTest, KeysThatNameNoJobTypeAreTold) {
    struct Case {
        std::string keys;
        int status;
        std::string err;
    };
    const Case kCases[] = {
        {"abc", 8,
         "vantrel: the job server did not start: abc is no list of job-type keys (decimal "
         "numbers separated by commas)\n"},
        {"999", 0, "vantrel: no job type has the key 999\n"},
        {"12345678901234567890123", 0,
         "vantrel: no job type has the key 12345678901234567890123\n"},
        {m_touch + ", 998", 0, "vantrel: no job type has the key 998\n"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo({"jobserver", "--until-idle", c.keys, "--", kFastPolls});
        EXPECT_EQ(run.status, c.status) << c.keys << "\n" << Describe(run);
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.keys << "\n" << Describe(run);
    }
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    for (const char* line : {"Jobserver-Error: invalid job-type key list: abc",
                             "Jobserver-Warning: no job type has the key 999,",
                             "Jobserver-Warning: no job type has the key 12345678901234567890123",
                             "Jobserver-Warning: no job type has the key 998,"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("no job type has the key " + m_touch), std::string::npos) << log;
}

TEST_F(ClientJobServerTest, TwoJobServersRunEveryJobOnce) {
    // The job type APPEND appends the job's ident to one file through a program.
    const std::string folder = clienttest::DemoDatabaseFolder();
    {
        std::ofstream script(folder + "/append.sh");
        script << "#!/bin/sh\necho \"$1\" >> ran.txt\n";
    }
    std::filesystem::permissions(folder + "/append.sh", std::filesystem::perms::owner_all);
    Run("UPDATE JOBSERVER SET CMD_DO_JOB = './append.sh @(IDENT:t)' + char(10) + "
        "'lastcreatedprocesswait(60000)' WHERE IDENT = 'TOUCH'");
    constexpr int kJobs = 12;
    for (int i = 0; i < kJobs; ++i)
        CreateJob();
    const pid_t one =
        StartClient({"jobserver", "--until-idle", m_touch, "--", kFastPolls}, kDemoPassword, "one");
    const pid_t two =
        StartClient({"jobserver", "--until-idle", m_touch, "--", kFastPolls}, kDemoPassword, "two");
    const ClientRun first = WaitClient(one, "one");
    const ClientRun second = WaitClient(two, "two");
    EXPECT_EQ(first.status, 0) << Describe(first);
    EXPECT_EQ(second.status, 0) << Describe(second);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM JOBSERVER WHERE STATUSKEY = 'Job04'"),
              std::to_string(kJobs));
    const std::vector<std::string> idents = Lines(testsupport::ReadFile(folder + "/ran.txt"));
    EXPECT_EQ(idents.size(), static_cast<size_t>(kJobs));
    EXPECT_EQ(std::set<std::string>(idents.begin(), idents.end()).size(),
              static_cast<size_t>(kJobs))
        << "each ident once";
    EXPECT_EQ(Query("SELECT COUNT(*) FROM JOBSERVER WHERE ENTITY_TYPE = 'QEL.JOBSERVER.EXEC' AND "
                    "IDENT IN ('" +
                    [&] {
                        std::string list;
                        for (const std::string& ident : idents)
                            list += (list.empty() ? "" : "','") + ident;
                        return list;
                    }() +
                    "')"),
              std::to_string(kJobs));
}

// A job server killed with kill -9 leaves its job running ("Job03") under its claim. A job server
// of another computer cannot know whether that process still runs and leaves the job alone; put
// back into the queue as the README says, the next job server runs it.
TEST_F(ClientJobServerTest, TheJobOfAKilledJobServerIsPutBackIntoTheQueue) {
    const std::pair<std::string, pid_t> killed = KillWhileRunning("-DCOMPUTERNAME=elsewhere");
    const std::string& ident = killed.first;
    const pid_t server = killed.second;
    const auto status = [&] {
        return Query("SELECT STATUSKEY FROM JOBSERVER WHERE IDENT = '" + ident + "'");
    };
    ASSERT_EQ(status(), "Job03");
    const std::string claim = Query("SELECT USERNAME FROM JOBSERVER WHERE IDENT = '" + ident + "'");
    EXPECT_EQ(claim, "elsewhere." + std::to_string(server));
    const ClientRun other = AsDemo({"jobserver", "--until-idle", m_touch, "--", kFastPolls});
    EXPECT_EQ(other.status, 0) << Describe(other);
    EXPECT_EQ(status(), "Job03") << "no job server takes it again";

    const ClientRun listed =
        AsDemo({"select", "Folder_All_Jobserver", "STATUSKEY IN ('Job02', 'Job03')"});
    EXPECT_NE(listed.out.find(ident), std::string::npos) << Describe(listed);
    EXPECT_NE(listed.out.find(claim), std::string::npos) << Describe(listed);
    const ClientRun putBack =
        AsDemo({"call", "___YRQCmd",
                "UPDATE JOBSERVER SET STATUSKEY = 'Job01', USERNAME = NULL WHERE IDENT = '" +
                    ident + "'"});
    EXPECT_EQ(Lines(putBack.out), (std::vector<std::string>{"___YRQCmd -> 0", "Errorlevel=0"}))
        << Describe(putBack);
    const ClientRun rerun = AsDemo({"jobserver", "--until-idle", m_touch, "--", kFastPolls});
    EXPECT_EQ(rerun.status, 0) << Describe(rerun);
    EXPECT_EQ(status(), "Job04") << Describe(rerun);
}

// A job server of the same computer finds the killed one's process gone: the job, whose command
// may have run, is closed "Job05" with a note saying so, and not run again.
TEST_F(ClientJobServerTest, TheRunningJobOfAKilledJobServerOfThisComputerIsClosed) {
    const std::pair<std::string, pid_t> killed = KillWhileRunning("-DCOMPUTERNAME=here");
    const std::string& ident = killed.first;
    const pid_t server = killed.second;
    const ClientRun other =
        AsDemo({"jobserver", "--until-idle", m_touch, "--", kFastPolls, "-DCOMPUTERNAME=here"});
    EXPECT_EQ(other.status, 0) << Describe(other);
    EXPECT_EQ(Query("SELECT STATUSKEY FROM JOBSERVER WHERE IDENT = '" + ident + "'"), "Job05");
    EXPECT_NE(Query("SELECT NOTE FROM JOBSERVER WHERE IDENT = '" + ident + "'")
                  .find("Der Jobserver here." + std::to_string(server) + " endete, w"),
              std::string::npos);
}

// A job server whose session asks for a restart after a minute (JOBS_RESTART_JOBSERVER 1): the
// same process starts again, logs in by the restart token, which its command line never holds,
// and serves again until SIGTERM.
TEST_F(ClientJobServerTest, RestartsItselfAfterTheRestartMinutes) {
    const pid_t server =
        StartClient({"jobserver", m_touch, "--", kFastPolls, "-DJOBS_RESTART_JOBSERVER=1"},
                    kDemoPassword, "srv");
    const auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    // The restart comes after a minute; the deadline is for a failing test only.
    std::string err;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
    while (std::chrono::steady_clock::now() < deadline) {
        err = testsupport::ReadFile("srv.err");
        const size_t restart = err.find("RESTARTVANTREL");
        if (restart != std::string::npos &&
            err.find("[jobserver] Jobserver: wartende Jobs", restart) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const std::string cmdline =
        testsupport::ReadFile("/proc/" + std::to_string(server) + "/cmdline");
    kill(server, SIGTERM);
    const ClientRun run = WaitClient(server, "srv");
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(count(run.err, "[client] command RESTARTVANTREL"), 1u) << Describe(run);
    EXPECT_EQ(count(run.out, "[jobserver] stopped"), 2u) << Describe(run);
    EXPECT_NE(cmdline.find("jobserver"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("-restart="), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find("-DJOBS_RESTART_JOBSERVER=1"), std::string::npos) << cmdline;
}

} // namespace
