// One job's run by the job server's poll, on both personalities: its statuses, the notes in its
// NOTE field, its command fields line by line, its time-out and the jobs that cannot run.
#include "jobs/interval_task_one_job.h"

#include "job_server_fixture.h"
#include "script/cond_func_registry.h"
#include "script/expr_eval_state.h"
#include "script/qelenv.h"
#include "support/fault_vfs.h"
#include "support/log_lines.h"
#include "support/refusing_trigger.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using jobtest::Job;

class OneJobRun : public jobtest::PersonalityJobServer {
protected:
    // The lines of the job's note without their time stamps.
    std::vector<std::string> NoteLines(const std::string& ident) {
        std::vector<std::string> lines;
        const std::string note = Note(ident);
        size_t start = 0;
        while (start <= note.size()) {
            size_t end = note.find('\n', start);
            if (end == std::string::npos)
                end = note.size();
            std::string line = note.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The start note's ident fills its field's width.
            for (size_t blanks; (blanks = line.find("  ")) != std::string::npos;)
                line.erase(blanks, 1);
            const size_t stamp = line.find(": ");
            if (!line.empty() && line != "-")
                lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
            start = end + 1;
        }
        return lines;
    }
};

TEST_P(OneJobRun, CommandFieldsStatusesAndNotes) {
    struct Case {
        const char* name;
        Job job;
        const char* status;
        std::vector<std::string> notes;
    } const kCases[] = {
        {"only the do-command",
         {.ident = "J1", .doCommand = "set A=1"},
         "Job04",
         {"Job J1 gestartet: job J1", "Befehl \"set A=1\" beendet mit 0"}},
        {"a failing first line stops the field",
         {.ident = "J2", .doCommand = "___NoSuchCommandHere\nset A=1", .onError = "set E=1"},
         "Job05",
         {"Job J2 gestartet: job J2", "Befehl \"___NoSuchCommandHere\" beendet mit 2",
          "Befehl \"set E=1\" beendet mit 0"}},
        {"an empty do-command is success",
         {.ident = "J3", .post = "set P=1", .onOk = "set O=1"},
         "Job04",
         {"Job J3 gestartet: job J3", "Kein Befehl im Feld: @(CMD_DO_JOB:t)",
          "Befehl \"set P=1\" beendet mit 0", "Befehl \"set O=1\" beendet mit 0"}},
        // The shell answers 2 for an empty line, which ends the field.
        {"two line feeds in a row run an empty line between",
         {.ident = "J4", .doCommand = "set A=1\n\nset B=2"},
         "Job05",
         {"Job J4 gestartet: job J4", "Befehl \"set A=1\" beendet mit 0",
          "Befehl \"\" beendet mit 2"}},
        // The field's text substitution (":t") drops trailing line feeds.
        {"a trailing line feed",
         {.ident = "J6", .doCommand = "set A=1\n"},
         "Job04",
         {"Job J6 gestartet: job J6", "Befehl \"set A=1\" beendet mit 0"}},
        {"lines ending in CR LF",
         {.ident = "J7", .doCommand = "set A=1\r\nset B=2"},
         "Job04",
         {"Job J7 gestartet: job J7", "Befehl \"set A=1\r\" beendet mit 0",
          "Befehl \"set B=2\" beendet mit 0"}},
        {"a failing pre-command skips the do-command",
         {.ident = "J5", .doCommand = "set A=1", .pre = "___NoSuchCommandHere"},
         "Job05",
         {"Job J5 gestartet: job J5", "Befehl \"___NoSuchCommandHere\" beendet mit 2"}},
    };
    CVANTRELUser& session = LogIn();
    for (const Case& c : kCases) {
        AddJob(c.job);
        EXPECT_EQ(Poll(session), 0) << c.name;
        EXPECT_EQ(Status(c.job.ident), c.status) << c.name;
        EXPECT_EQ(NoteLines(c.job.ident), c.notes) << c.name;
    }
}

TEST_P(OneJobRun, TimeOutsThatAreNoPositiveNumberGiveTwentyMinutes) {
    struct Case {
        std::optional<std::string> timeout;
        long seconds;
    } const kCases[] = {{std::nullopt, 1200}, {"0", 1200}, {"-3", 1200}, {"2", 120}};
    CVANTRELUser& session = LogIn();
    int n = 0;
    for (const Case& c : kCases) {
        const std::string ident = "T" + std::to_string(n++);
        AddJob({.ident = ident, .doCommand = "set A=1", .timeout = c.timeout});
        const std::int64_t before = platform::os::JobClockNow();
        EXPECT_EQ(Poll(session), 0);
        const std::int64_t after = platform::os::JobClockNow();
        const long timeout = session.GetEnvironment().getLong("JobServerJobTimeout_time_t", 0);
        EXPECT_GE(timeout, before + c.seconds) << ident;
        EXPECT_LE(timeout, after + c.seconds) << ident;
        EXPECT_EQ(Status(ident), "Job04") << ident;
    }
}

TEST_P(OneJobRun, JobsWhoseElementIsGoneFailWithANoteAndThePollGoesOn) {
    CVANTRELUser& session = LogIn();
    AddJob({.ident = "A1", .doCommand = "set A1=ran", .elementFolder = "NoSuchFolder"});
    AddJob({.ident = "A4", .doCommand = "set A4=ran", .elementKey = "999999"});
    AddJob({.ident = "A5", .doCommand = "set A=1"});
    EXPECT_EQ(Poll(session), 0);
    const struct {
        const char* ident;
        std::string element;
    } kGone[] = {{"A1", "NoSuchFolder " + ElementKey()}, {"A4", "ELEMENT 999999"}};
    for (const auto& [ident, element] : kGone) {
        const std::vector<std::string> lines = NoteLines(ident);
        ASSERT_EQ(lines.size(), 1u) << ident;
        EXPECT_EQ(
            lines[0].rfind("Element " + element + ".00000 nicht vorhanden: Job nicht ausgef", 0),
            0u)
            << lines[0];
        EXPECT_EQ(Status(ident), "Job05") << ident;
        EXPECT_EQ(session.GetEnvString(ident), "") << ident;
    }
    EXPECT_EQ(Status("A5"), "Job04");
}

// "ReadsFailFromNow()": another program writes (so the poll's next read goes to the disk), then
// every read of the database fails; it holds.
testsupport::FaultVfs* g_disk = nullptr;
std::function<void()> g_otherWrite;
int ReadsFailFromNow(EvalState* state) {
    if (g_disk != nullptr) {
        g_otherWrite();
        g_disk->ArmFrom(testsupport::FaultVfs::Operation::Read, 1);
    }
    state->setResultBool(state, 1);
    return 0;
}

// A job whose element cannot be read (the disk fails every read from its start condition on) is
// neither taken nor run: it waits as it was, and the poll fails with the reason logged.
TEST_P(OneJobRun, AJobWhoseElementCannotBeReadStaysWaiting) {
    testsupport::FaultVfs disk;
    Run("CREATE TABLE OTHER_WRITES (N int)");
    CVANTRELUser& session = LogIn();
    ASSERT_NE(session.GetFolderByName("ELEMENT"), nullptr);
    condfunc_register("ReadsFailFromNow", 0, &ReadsFailFromNow);
    AddJob({.ident = "U1", .doCommand = "set U1=ran", .condition = "ReadsFailFromNow()"});
    std::remove("errlog.err");
    g_disk = &disk;
    g_otherWrite = [this] { Run("INSERT INTO OTHER_WRITES (N) VALUES (1)"); };
    const int polled = Poll(session);
    g_disk = nullptr;
    disk.Arm(testsupport::FaultVfs::Operation::Read, 0);
    EXPECT_NE(polled, 0);
    EXPECT_EQ(Status("U1"), "Job01");
    EXPECT_EQ(Claim("U1"), "-") << "no claim";
    EXPECT_EQ(session.GetEnvString("U1"), "");
    const std::vector<std::string> logged = testsupport::LogMessages(1000);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("job U1: its element ELEMENT") != std::string::npos &&
               line.find("cannot be read") != std::string::npos;
    })) << testing::PrintToString(logged);
}

// A server that refuses one of the job's status writes (a trigger stands for it): a job whose
// command did not run is never done, and every refusal fails the poll with its reason logged.
TEST_P(OneJobRun, ARefusedStatusWriteIsNeverTakenForDone) {
    struct Case {
        const char* ident;
        const char* refused; // the trigger's condition on the job's row
        bool fails;          // the job's command fails
        const char* status;
        bool ran;
        const char* logged;
    } const kCases[] = {
        {"R2", "NEW.STATUSKEY = 'Job02'", false, "Job01", false, "Job02 was refused"},
        {"R3", "NEW.STATUSKEY = 'Job03'", false, "Job01", false, "Job03 was refused"},
        {"R4", "NEW.STATUSKEY = 'Job04'", false, "Job05", true, "Job04 was refused"},
        {"R5", "NEW.STATUSKEY = 'Job05'", true, "Job03", false, "Job05 was refused"},
        // Every write once it is taken: it cannot even go back to waiting.
        {"R6", "OLD.STATUSKEY = 'Job02'", false, "Job02", false, "stays taken for a retry"},
    };
    CVANTRELUser& session = LogIn();
    for (const Case& c : kCases) {
        const std::string ident = c.ident;
        ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_" + ident,
                                                   "BEFORE UPDATE ON JOBSERVER WHEN NEW.IDENT = '" +
                                                       ident + "' AND " + c.refused),
                  SQLITE_OK);
        std::remove("errlog.err");
        const std::string ran = "RAN_" + ident;
        const std::string post = "POST_" + ident;
        AddJob({.ident = ident,
                .doCommand = c.fails ? "___NoSuchCommandHere" : "set " + ran + "=yes",
                .post = "set " + post + "=yes"});
        EXPECT_NE(Poll(session), 0) << ident;
        EXPECT_EQ(Status(ident), c.status) << ident;
        EXPECT_EQ(session.GetEnvString(ran.c_str()), c.ran ? "yes" : "") << ident;
        if (!c.ran) {
            EXPECT_EQ(session.GetEnvString(post.c_str()), "") << ident;
        }
        const std::vector<std::string> logged = testsupport::LogMessages(1000);
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                                [&](const std::string& line) {
                                    return line.find("job " + ident) != std::string::npos &&
                                           line.find(c.logged) != std::string::npos;
                                }))
            << ident << ": " << testing::PrintToString(logged);
        // A job left waiting would be met again by the next case's poll.
        if (c.status == std::string("Job01"))
            Run("UPDATE JOBSERVER SET STATUSKEY = 'Job05' WHERE IDENT = '" + ident + "'");
    }
    // The put-back job says why it waits again.
    EXPECT_NE(Note("R3").find("Der Status Job03 wurde nicht geschrieben"), std::string::npos);
    EXPECT_NE(Note("R4").find("Status Job04 wurde nicht geschrieben"), std::string::npos);
}

TEST_P(OneJobRun, AJobOverItsTimeIsKilledByTheWatchdogAndTheNextJobRuns) {
    CVANTRELUser& session = LogIn();
    // One minute of the job clock passes in 1.2 seconds.
    AddJob({.ident = "K1",
            .priority = 1,
            .doCommand = "/bin/sleep 600\nlastcreatedprocesswait(600000)\nset AFTER=1",
            .onError = "set FAILED=yes"});
    AddJob({.ident = "K2", .priority = 2, .doCommand = "set NEXT=yes"});
    CIntervalTaskJobserver task("7", 60000, 0, &session);
    EXPECT_EQ(task.Execute(&session), 0);
    EXPECT_EQ(Status("K1"), "Job05");
    EXPECT_NE(Note("K1").find("Zeit des Jobs abgelaufen, Job abgebrochen."), std::string::npos);
    EXPECT_EQ(session.GetEnvString("FAILED"), "yes");
    EXPECT_EQ(session.GetEnvString("AFTER"), "") << "the field ended";
    EXPECT_TRUE(task.GetWatchDog().IsIdle());
    EXPECT_EQ(task.Execute(&session), 0);
    EXPECT_EQ(Status("K2"), "Job04");
    EXPECT_EQ(session.GetEnvString("NEXT"), "yes");
}

// The pid of a child process of this process with that name, 0 while there is none.
pid_t ChildNamed(const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (line.substr(open + 1, close - open - 1) == name && parent == getpid() && state != "Z")
            return static_cast<pid_t>(std::stol(pid));
    }
    return 0;
}

TEST_P(OneJobRun, AProgramKilledMidRunEndsItsLine) {
    CVANTRELUser& session = LogIn();
    AddJob({.ident = "M1",
            .doCommand = "/bin/sleep 600\nlastcreatedprocesswait(600000)\nset AFTER=1",
            .timeout = "60"});
    std::thread killer([] {
        pid_t sleeper = 0;
        while ((sleeper = ChildNamed("sleep")) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(sleeper, SIGKILL);
    });
    CIntervalTaskJobserver task("7", 60000, 0, &session);
    EXPECT_EQ(task.Execute(&session), 0);
    killer.join();
    // The wait ends with its program and the job goes on.
    EXPECT_NE(Note("M1").find("\"lastcreatedprocesswait(600000)\" beendet mit 0"),
              std::string::npos);
    EXPECT_EQ(session.GetEnvString("AFTER"), "1");
    EXPECT_TRUE(task.GetWatchDog().IsIdle());
    EXPECT_FALSE(task.GetWatchDog().IsWatching());
    EXPECT_EQ(ChildNamed("sleep"), 0) << "reaped";
    EXPECT_EQ(Status("M1"), "Job04") << Note("M1");
}

INSTANTIATE_TEST_SUITE_P(Personalities, OneJobRun, testing::Bool(), jobtest::PersonalityName);

} // namespace
