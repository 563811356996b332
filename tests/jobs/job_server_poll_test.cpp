// The job server's poll on both personalities: which waiting job it takes (job types, start
// conditions, priority and ident order), its claim, its pace, and the job server's start and
// stop in the session (interval setting, key lists, a second start, run-until).
#include "jobs/interval_task_jobserver.h"

#include "database/connection_base.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "job_server_fixture.h"
#include "script/account_name.h"
#include "script/qelenv.h"
#include "support/log_lines.h"
#include "support/refusing_trigger.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using jobtest::B;
using jobtest::Job;

class JobServerPoll : public jobtest::PersonalityJobServer {
protected:
    // The session's tasks of the normal queue by name, joined by ",".
    static std::string Tasks(CVANTRELUser& session) {
        std::string names;
        for (const CIntervalTask* task : session.GetIntervalTaskList().GetTasks(false))
            names += (names.empty() ? "" : ",") + task->GetName();
        return names;
    }
    static const CIntervalTaskJobserver* JobServerTask(CVANTRELUser& session) {
        for (const CIntervalTask* task : session.GetIntervalTaskList().GetTasks(false))
            if (task->GetName() == "JOBSERVER")
                return static_cast<const CIntervalTaskJobserver*>(task);
        return nullptr;
    }
};

TEST_P(JobServerPoll, TakesOneJobAPollByConditionPriorityAndIdent) {
    CVANTRELUser& session = LogIn();
    AddJob({.ident = "N1", .priority = 1, .doCommand = "set A=1"});
    AddJob({.ident = "C5", .priority = 5, .doCommand = "set A=1", .condition = "  "});
    AddJob({.ident = "C2b",
            .priority = 2,
            .doCommand = "set A=1",
            .condition = "isEtype(\"QEL.JOBSERVER.EXEC\")"});
    AddJob({.ident = "C2a",
            .priority = 2,
            .doCommand = "set A=1",
            .condition = "isEtype(\"QEL.JOBSERVER.EXEC\")"});
    AddJob({.ident = "F1",
            .priority = 1,
            .doCommand = "set A=1",
            .condition = "isEtype(\"NO.SUCH.TYPE\")"});
    AddJob({.ident = "X1", .priority = 1, .doCommand = "set A=1", .condition = "((("});
    AddJob({.ident = "O1", .priority = 1, .doCommand = "set A=1", .typeKey = "8"});
    CIntervalTaskJobserver task("7", 60000, 0, &session);
    EXPECT_EQ(task.GetInterval(), 6000);
    const std::string order[] = {"C2a", "C2b", "C5", "N1"};
    for (const std::string& ident : order) {
        EXPECT_EQ(task.Execute(&session), 0);
        EXPECT_EQ(Status(ident), "Job04") << ident;
        EXPECT_EQ(task.GetInterval(), 6000) << "a job ran: " << ident;
        EXPECT_EQ(Query("SELECT COUNT(*) FROM JOBSERVER WHERE STATUSKEY = 'Job04'"),
                  std::to_string(&ident - order + 1))
            << "one job a poll";
    }
    EXPECT_EQ(Claim("N1"), session.GetEnvString("COMPUTERNAME") + "." + std::to_string(getpid()));
    EXPECT_EQ(task.Execute(&session), 0);
    EXPECT_EQ(task.GetInterval(), 60000) << "an idle poll";
    for (const char* waiting : {"F1", "X1", "O1"})
        EXPECT_EQ(Status(waiting), "Job01") << waiting;
    EXPECT_EQ(Claim("F1"), "-");
    EXPECT_EQ(StatusLines().front(), "Jobserver: wartende Jobs");
}

// Two job servers of the same process id on two computers hold two claims. The computer is named
// by the session's COMPUTERNAME: a start option's, else the process environment's, else the host
// name. Every other name of the computer agrees with the claim: the session's computer id (the
// event log's), the domain of its account and the workstation its connection names at the server.
TEST_P(JobServerPoll, TheClaimNamesTheComputer) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    struct Case {
        const char* environment;
        const char* options;
        std::string computer;
    } const kCases[] = {
        {nullptr, "-jobserver", host},
        {"hostA", "-jobserver", "hostA"},
        {"hostA", "-jobserver -DCOMPUTERNAME=hostB", "hostB"},
    };
    std::vector<std::string> claims;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.computer);
        if (c.environment != nullptr)
            setenv("COMPUTERNAME", c.environment, 1);
        else
            unsetenv("COMPUTERNAME");
        CVANTRELUser& session = LogIn(c.options);
        const std::string ident = "J" + std::to_string(claims.size());
        AddJob({.ident = ident, .doCommand = "set A=1"});
        EXPECT_EQ(Poll(session), 0);
        claims.push_back(Claim(ident));
        EXPECT_EQ(claims.back(), c.computer + "." + std::to_string(getpid()));
        EXPECT_TRUE(session.GetComputerID().starts_with(c.computer)) << session.GetComputerID();
        std::string user;
        std::string domain;
        ASSERT_EQ(getaccountname(user, domain), 0);
        EXPECT_EQ(domain, c.computer);
        // The session's connection names the computer at the server (a pooled connection taken
        // again keeps its older session id, so the computer is looked for, not the newest id).
        CVantrelConnection* connection = session.GetDefaultConnection();
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(testsupport::QueryRows(connection->GetADOConnection(),
                                         GetParam() ? "SELECT MAX(TERMINAL) FROM v$session WHERE "
                                                      "TERMINAL = '" +
                                                          c.computer + "'"
                                                    : "SELECT HOST_NAME()"),
                  c.computer);
    }
    unsetenv("COMPUTERNAME");
    EXPECT_NE(claims[0], claims[1]);
    for (const std::string& unknown : testsupport::LogMessages(4713))
        EXPECT_EQ(unknown.find("COMPUTERNAME"), std::string::npos) << unknown;
}

// A claim is the computer name, a point and the process id in the 80 characters of USERNAME. A
// computer name too long for it is refused when the job server starts, with its reason: no claim
// is ever cut, so two long names that share their first characters never make the same claim.
TEST_P(JobServerPoll, AComputerNameTooLongForTheClaimIsRefused) {
    const std::string pid = std::to_string(getpid());
    const std::string fits(80 - 1 - pid.size(), 'c');
    struct Case {
        std::string computer;
        int started;
    } const kCases[] = {{fits, 0}, {fits + "x", -1}, {fits + "y", -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.computer.size());
        setenv("COMPUTERNAME", c.computer.c_str(), 1);
        CVANTRELUser& session = LogIn();
        EXPECT_EQ(session.StartJobServer("7"), c.started);
        EXPECT_EQ(Tasks(session), c.started == 0 ? "JOBSERVER" : "DATASYNC");
        session.StopJobServer();
    }
    unsetenv("COMPUTERNAME");
    const std::vector<std::string> refusals = testsupport::LogMessages(1000);
    ASSERT_EQ(refusals.size(), 2u);
    for (const std::string& refusal : refusals)
        EXPECT_NE(refusal.find("COMPUTERNAME"), std::string::npos) << refusal;
}

TEST_P(JobServerPoll, SeveralJobTypesAndAJobFolderThatCannotBeHad) {
    CVANTRELUser& session = LogIn();
    AddJob({.ident = "T7", .doCommand = "set A=1"});
    AddJob({.ident = "T8", .doCommand = "set A=1", .typeKey = "8"});
    EXPECT_EQ(Poll(session, " 7 , 8 ", 2), 0);
    EXPECT_EQ(Status("T7") + Status("T8"), "Job04Job04");
    Run("DROP TABLE JOBSERVER");
    EXPECT_EQ(Poll(session), E_FAIL);
    EXPECT_FALSE(testsupport::LogMessages(1000).empty());
}

TEST_P(JobServerPoll, StartAndStopInTheSession) {
    CVANTRELUser& session = LogIn();
    EXPECT_EQ(Tasks(session), "DATASYNC");
    struct Case {
        const char* setting;
        int interval;
    } const kCases[] = {{"0", 60}, {"-5", 60}, {"x", 60}, {"2", 2}};
    for (const Case& c : kCases) {
        session.GetEnvironment().put((std::string("JobserverInterval=") + c.setting).c_str());
        EXPECT_EQ(session.StartJobServer("7"), 0) << c.setting;
        EXPECT_EQ(Tasks(session), "JOBSERVER") << c.setting;
        ASSERT_NE(JobServerTask(session), nullptr);
        EXPECT_EQ(JobServerTask(session)->GetPollInterval(), c.interval * 1000) << c.setting;
        EXPECT_EQ(session.GetEnvironment().getLong("JobserverInterval", 0), c.interval);
        EXPECT_EQ(JobServerTask(session)->GetRunUntil(), 0) << "without -JOBSERVER=START";
        EXPECT_EQ(session.GetEnvString("JobServerRunning"), "1");
        EXPECT_EQ(session.StopJobServer(), 0);
        EXPECT_EQ(Tasks(session), "DATASYNC") << c.setting;
        EXPECT_EQ(session.GetEnvString("JobServerRunning"), "0");
    }
    EXPECT_EQ(session.StartJobServer("7"), 0);
    EXPECT_EQ(session.StartJobServer("8"), 0);
    EXPECT_EQ(Tasks(session), "JOBSERVER") << "a second start is suppressed";
    EXPECT_EQ(testsupport::LogMessages(1).size(), 1u);
}

TEST_P(JobServerPoll, KeyListsOfAnotherFormStartNothing) {
    struct Case {
        const char* keys;
        int result;
    } const kCases[] = {{"1,2", 0},         {" 1 , 2 ", 0}, {"12.00000", 0}, {"", -1},
                        {"1) OR (1=1", -1}, {"1;2", -1},    {"1,", -1},      {"1 2", -1},
                        {"-1", -1},         {".5", -1}};
    CVANTRELUser& session = LogIn();
    int refused = 0;
    for (const Case& c : kCases) {
        EXPECT_EQ(session.StartJobServer(c.keys), c.result) << c.keys;
        EXPECT_EQ(Tasks(session), c.result == 0 ? "JOBSERVER" : "DATASYNC") << c.keys;
        session.StopJobServer();
        if (c.result != 0) {
            EXPECT_EQ(testsupport::LogMessages(1000).at(refused++),
                      std::string("Jobserver-Error: invalid job-type key list: ") + c.keys);
        }
    }
}

TEST_P(JobServerPoll, RunUntilRestartsTheClientAndStopsTheJobServer) {
    // The job clock stands still (a second lasts an hour) until the job has run.
    platform::os::SetJobSecondLength(std::chrono::hours(1));
    CVANTRELUser& session = LogIn("-jobserver -JOBSERVER=START");
    session.GetEnvironment().put("JOBS_RESTART_JOBSERVER=1");
    session.GetEnvironment().put("JobserverInterval=1");
    ASSERT_EQ(session.StartJobServer("7"), 0);
    ASSERT_NE(JobServerTask(session), nullptr);
    EXPECT_GT(JobServerTask(session)->GetRunUntil(), 0);
    AddJob({.ident = "R1", .doCommand = "set A=1"});
    session.DbDatasync();
    EXPECT_EQ(Status("R1"), "Job04");
    // A minute of the job clock passes.
    platform::os::SetJobSecondLength(std::chrono::milliseconds(1));
    const std::int64_t until = JobServerTask(session)->GetRunUntil();
    while (platform::os::JobClockNow() <= until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    AddJob({.ident = "R2", .doCommand = "set A=1"});
    // The next poll is due a tenth of the poll interval after the job's.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    m_client->ScriptNumber("Command", 0);
    session.DbDatasync();
    session.DbDatasync();
    EXPECT_EQ(Status("R2"), "Job01") << "no poll after the run-until time";
    EXPECT_EQ(Tasks(session), "DATASYNC");
    EXPECT_EQ(session.GetEnvString("JobServerRunning"), "0");
    std::string commands;
    for (const auto& call : m_client->CallsOf("Command"))
        if (call.args[0] != "STATUSMSGJOBSERVER")
            commands += call.args[0] + ";";
    EXPECT_EQ(commands, "QUITVANTREL;RESTARTVANTREL;");
}

TEST_P(JobServerPoll, ASessionEndsWithItsJobServerRunning) {
    CVANTRELUser& session = LogIn();
    ASSERT_EQ(session.StartJobServer("7"), 0);
    AddJob({.ident = "E1", .doCommand = "set A=1"});
    session.DbDatasync();
    EXPECT_EQ(Status("E1"), "Job04");
    // The watchdog thread is joined before the session's parts go.
    m_sessions.clear();
    EXPECT_EQ(Status("E1"), "Job04");
}

TEST_P(JobServerPoll, ALostConnectionPausesTwoMinutesAndRestartsTheClient) {
    CVANTRELUser& session = LogIn();
    session.GetApplicationRole()->SetJobServerRunning(true);
    CIntervalTaskJobserver task("7", 60000, 0, &session);
    EXPECT_EQ(task.Execute(&session), 0);
    // The job folder's selection fails, and no connection of its entry can be made any more.
    CVantrelFolder* folder = nullptr;
    {
        CComPtr<IVantrelFolder> jobs;
        ASSERT_EQ(session.GetFolder(B("Folder_All_Jobserver"), &jobs), S_OK);
        folder = CVantrelFolder::FromInterface(jobs);
    }
    ASSERT_NE(folder, nullptr);
    session.GetDatabaseAccessItem()
        .GetConnectionById(folder->GetConnectionHandle())
        ->SetDBPassword("no longer valid");
    Run("DROP TABLE JOBSERVER");
    m_client->ClearCalls();
    const std::int64_t before = platform::os::JobClockNow();
    EXPECT_EQ(task.Execute(&session), 0);
    EXPECT_GE(platform::os::JobClockNow() - before, 120);
    const std::vector<std::string> lost = testsupport::LogMessages(1000);
    EXPECT_NE(std::find(lost.begin(), lost.end(),
                        "fatal Jobserver-Error:connection lost!! Restart Jobserver in 2 Minutes"),
              lost.end());
    std::string commands;
    for (const auto& call : m_client->CallsOf("Command"))
        if (call.args[0] != "STATUSMSGJOBSERVER")
            commands += call.args[0] + ";";
    EXPECT_EQ(commands, "QUITVANTREL;RESTARTVANTREL;");
}

// A job server that ended without closing its job (killed, or every write of its run refused)
// leaves the job taken or running under its claim. A poll recovers such jobs of its types whose
// claim names this computer and a process that no longer runs: a taken one waits again, a
// running one, whose command may have run, is closed. Any other claim is left as it is, and a
// recovery the database refuses fails the poll with the reason.
TEST_P(JobServerPoll, JobsOfAnEndedJobServerOfThisComputerAreRecovered) {
    CVANTRELUser& session = LogIn();
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string computer = session.GetEnvString("COMPUTERNAME");
    const std::string gone = computer + "." + std::to_string(ended);
    struct Case {
        const char* ident;
        const char* status;
        std::string claim;
        const char* after; // the status after the poll
        const char* note;  // a part of the note written, or none
    } const kCases[] = {
        {"T1", "Job02", gone, "Job01", "endete, bevor er den Job"},
        {"R1", "Job03", gone, "Job05", "endete, w\xe4hrend der Job lief"},
        {"L2", "Job02", computer + "." + std::to_string(getpid()), "Job02", nullptr},
        {"L3", "Job03", computer + "." + std::to_string(getpid()), "Job03", nullptr},
        {"O2", "Job02", "other" + gone, "Job02", nullptr},
        {"O3", "Job03", "other" + gone, "Job03", nullptr},
        {"X2", "Job02", computer + ".", "Job02", nullptr},
        {"Y3", "Job03", gone, "Job03", nullptr}, // of another job type
    };
    for (const Case& c : kCases) {
        // The start condition keeps a job put back from running in the same poll.
        AddJob({.ident = c.ident,
                .doCommand = std::string("set RAN_") + c.ident + "=yes",
                .condition = "isEtype(\"NO.SUCH.TYPE\")",
                .typeKey = c.ident[0] == 'Y' ? "8" : "7",
                .status = c.status});
        Run("UPDATE JOBSERVER SET USERNAME = " + Literal(c.claim) + " WHERE IDENT = '" + c.ident +
            "'");
    }
    EXPECT_EQ(Poll(session), 0);
    for (const Case& c : kCases) {
        EXPECT_EQ(Status(c.ident), c.after) << c.ident;
        EXPECT_EQ(session.GetEnvString((std::string("RAN_") + c.ident).c_str()), "") << c.ident;
        if (c.note != nullptr) {
            EXPECT_NE(Note(c.ident).find(c.note), std::string::npos) << Note(c.ident);
            EXPECT_NE(Note(c.ident).find(gone), std::string::npos) << Note(c.ident);
        } else {
            EXPECT_EQ(Note(c.ident), "-") << c.ident;
        }
    }

    // A recovery the database refuses is told and fails the poll; the job stays as it was.
    AddJob({.ident = "F2", .doCommand = "set A=1", .status = "Job02"});
    Run("UPDATE JOBSERVER SET USERNAME = " + Literal(gone) + " WHERE IDENT = 'F2'");
    ASSERT_EQ(testsupport::MakeRefusingTrigger(
                  m_made.database_file, "refuse_F2",
                  "BEFORE UPDATE ON JOBSERVER WHEN NEW.IDENT = 'F2' AND NEW.STATUSKEY = 'Job01'"),
              SQLITE_OK);
    std::remove("errlog.err");
    EXPECT_NE(Poll(session), 0);
    EXPECT_EQ(Status("F2"), "Job02");
    const std::vector<std::string> logged = testsupport::LogMessages(1000);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const std::string& line) {
        return line.find("job F2: its job server " + gone + " has ended, and Job01 was refused") !=
               std::string::npos;
    })) << testing::PrintToString(logged);
    // Once the database takes it, the job waits again and runs.
    ASSERT_EQ(testsupport::DropRefusingTrigger(m_made.database_file, "refuse_F2"), SQLITE_OK);
    EXPECT_EQ(Poll(session), 0);
    EXPECT_EQ(Status("F2"), "Job04");
}

INSTANTIATE_TEST_SUITE_P(Personalities, JobServerPoll, testing::Bool(), jobtest::PersonalityName);

} // namespace
