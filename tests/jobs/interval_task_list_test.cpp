/*
 * Checks an interval task list against a clock that the tests set by hand, so due times, budgets
 * and durations come out as exact numbers. Probe tasks append their enable tests, runs and
 * deletions to a global event list, and the tests compare that text with the result of Run and the
 * lengths of the two queues. The priority queue is worked through in one pass under a length limit
 * and a time budget, while the normal queue gives at most one task per call. The clock source has
 * to be set before a task is made, because a task takes its first due time at construction.
 */
#include "jobs/interval_task_list.h"

#include "platform/os/process_clock.h"
#include "session/vantrel_user.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The test clock: every value the list and its tasks read comes from here.
std::int64_t g_now = 0;
// A plain function over a global, because the clock source is handed over as a function pointer.
std::int64_t TestNow() {
    return g_now;
}

// What the probes did, in order: "e:<name>" enable test, "x:<name>" run, "d:<name>" deleted.
std::vector<std::string> g_events;

// Joins the events with single blanks and none in front; no events give "", which the tests use
// for "nothing happened".
std::string Events() {
    std::string text;
    for (const std::string& event : g_events)
        text += (text.empty() ? "" : " ") + event;
    return text;
}

// A task that records its calls, moves the clock on by step and answers result; a periodic one
// reschedules itself as every periodic task does.
class ProbeTask : public CIntervalTask {
public:
    ProbeTask(const std::string& name, bool runOnce, int interval, int result = 0, int step = 0)
        : CIntervalTask(name, runOnce, interval), m_result(result), m_step(step) {}
    // Writes to a global, so a deletion is still recorded when the list itself is being destroyed.
    ~ProbeTask() override { g_events.push_back("d:" + GetName()); }
    int Execute(ISession*) override {
        g_events.push_back("x:" + GetName());
        // The clock moves before Reschedule, so a periodic task counts its next interval from the
        // end of its run, not from the start.
        g_now += m_step;
        Reschedule();
        // The action may delete this task: nothing of it is used afterwards.
        const int result = m_result;
        // The function is copied to a local first: if the action deletes this task, m_action goes
        // with it, and calling the member directly would destroy the function while it runs. A
        // task without an action skips the call.
        if (const std::function<void()> action = m_action)
            action();
        return result;
    }
    // Answers false on purpose: a list that obeyed it would run no priority probe, and the "x:"
    // events expected after "e:" would be missing.
    bool IsEnabled() override {
        g_events.push_back("e:" + GetName());
        return false; // the list does not use the answer
    }
    // Set by a test before the task is moved into the list; runs inside Execute, after the run has
    // been recorded.
    std::function<void()> m_action;

private:
    int m_result;
    int m_step;
};

class IntervalTaskListTest : public testing::Test {
protected:
    // Runs before each test, so a task made without moving the clock and with interval 0 is due at
    // 1000. Events left by an earlier test are dropped here.
    void SetUp() override {
        g_now = 1000;
        g_events.clear();
        platform::os::SetProcessClockSource(&TestNow);
        m_session->SetUserInteraction(m_client);
    }
    // Takes the test clock off again, so that it does not stay installed for whatever runs later
    // in the process.
    void TearDown() override { platform::os::SetProcessClockSource(nullptr); }

    // Counts since the last ClearCalls; the cast gives the signed type of the table columns it is
    // compared with.
    int Notifications() const { return static_cast<int>(m_client->CallsOf("NotifyAction").size()); }

    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    CComPtr<testsupport::ScriptedClient> m_client = testsupport::ScriptedClient::Create();
};

TEST_F(IntervalTaskListTest, ATaskOfNoPositiveIntervalRunsOnceAndIsDueAtOnce) {
    // The due time is 1000 plus the interval, but never earlier than the clock: -5 gives 1000, not
    // 995. In the description the minus sign takes one of the eight places, hence -0000005.
    struct Case {
        bool runOnce;
        int interval;
        bool wantRunOnce;
        std::int64_t wantDue;
        const char* wantDescription;
    } cases[] = {
        {false, 0, true, 1000, "T \t(Interval 00000000)"},
        {false, -5, true, 1000, "T \t(Interval -0000005)"},
        {true, 30000, true, 31000, "T \t(Interval 00030000)"},
        {false, 250, false, 1250, "T \t(Interval 00000250)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.runOnce << " " << c.interval);
        // The row before left the clock at 5000, and the constructor reads it for the due time.
        g_now = 1000;
        CIntervalTask task("T", c.runOnce, c.interval);
        EXPECT_EQ(task.IsRunOnce(), c.wantRunOnce);
        EXPECT_EQ(task.GetDue(), c.wantDue);
        EXPECT_EQ(task.Describe(), c.wantDescription);
        EXPECT_TRUE(task.IsEnabled());
        // Only a periodic task moves on when it runs.
        g_now = 5000;
        EXPECT_EQ(task.Execute(nullptr), 0);
        // The periodic row moves from 1250 to 5250, counted from the run and not from the old due
        // time; the run-once rows keep theirs.
        EXPECT_EQ(task.GetDue(), c.wantRunOnce ? c.wantDue : 5000 + c.interval);
    }
}

// One task of a table row, filled by position, so the order of the fields matters; priority
// selects the queue, the rest goes to the ProbeTask.
struct TaskSpec {
    bool priority;
    const char* name;
    bool runOnce;
    int interval;
    int result;
    int step; // milliseconds the task's run takes on the test clock
};

// Each row makes its tasks at 1000, moves the clock on and calls Run once. The rows fix the
// results: 0x50000100 when nothing ran, 101 after priority tasks, 102 when the budget left some
// unexamined, 103 after a normal task and 104 when another due one waits. A task's own non-zero
// result is returned in their place.
TEST_F(IntervalTaskListTest, OneRunGivesTheOutcomeOfItsPasses) {
    struct Case {
        const char* what;
        std::vector<TaskSpec> tasks; // made at 1000
        int later;                   // milliseconds from making them to the run
        // Longest priority queue that is still worked through: with 3, three tasks run, while four
        // are each asked for the enable test and deleted unrun, with one notification for all.
        int maximum;
        // Milliseconds after which the priority pass stops, checked between tasks. With steps of 5
        // and a budget of 5, A uses it up and two tasks stay; with a budget of 10 it is used up
        // only after B, when nothing is left, so the result is 101 and not 102.
        int budget;
        HRESULT want;
        const char* wantEvents;
        // Counted after the run, before the list goes out of scope and deletes what is left.
        int wantPriorityLeft;
        int wantNormalLeft;
        int wantNotifications;
    } cases[] = {
        {"both queues empty", {}, 5, 500, 1000, 0x50000100, "", 0, 0, 0},
        {"a priority task made in the run's millisecond runs",
         {{true, "A", true, 0, 0, 0}},
         0,
         500,
         1000,
         0x50000101,
         "e:A x:A d:A",
         0,
         0,
         0},
        {"a normal task made in the run's millisecond waits",
         {{false, "A", true, 0, 0, 0}},
         0,
         500,
         1000,
         0x50000100,
         "",
         0,
         1,
         0},
        {"a normal task due before the run runs without the enable test",
         {{false, "A", true, 0, 0, 0}},
         1,
         500,
         1000,
         0x50000103,
         "x:A d:A",
         0,
         0,
         0},
        {"of two due normal tasks the first runs",
         {{false, "A", true, 0, 0, 0}, {false, "B", true, 0, 0, 0}},
         1,
         500,
         1000,
         0x50000104,
         "x:A d:A",
         0,
         1,
         0},
        {"a normal task's non-zero result",
         {{false, "A", true, 0, 7, 0}, {false, "B", true, 0, 0, 0}},
         1,
         500,
         1000,
         7,
         "x:A d:A",
         0,
         1,
         0},
        {"a priority task's non-zero result",
         {{true, "A", true, 0, -3, 0}},
         0,
         500,
         1000,
         -3,
         "e:A x:A d:A",
         0,
         0,
         0},
        {"a priority queue of the maximum length is worked through",
         {{true, "A", true, 0, 0, 0}, {true, "B", true, 0, 0, 0}, {true, "C", true, 0, 0, 0}},
         0,
         3,
         1000,
         0x50000101,
         "e:A x:A d:A e:B x:B d:B e:C x:C d:C",
         0,
         0,
         0},
        {"one more is dropped unrun, and a due normal task still runs",
         {{true, "A", true, 0, 0, 0},
          {true, "B", true, 0, 0, 0},
          {true, "C", true, 0, 0, 0},
          {true, "D", true, 0, 0, 0},
          {false, "N", true, 0, 0, 0}},
         1,
         3,
         1000,
         0x50000103,
         "e:A d:A e:B d:B e:C d:C e:D d:D x:N d:N",
         0,
         0,
         1},
        {"the budget ends the pass with tasks unexamined",
         {{true, "A", true, 0, 0, 5}, {true, "B", true, 0, 0, 5}, {true, "C", true, 0, 0, 5}},
         0,
         500,
         5,
         0x50000102,
         "e:A x:A d:A",
         2,
         0,
         0},
        {"the budget ends the pass at the last task",
         {{true, "A", true, 0, 0, 5}, {true, "B", true, 0, 0, 5}},
         0,
         500,
         10,
         0x50000101,
         "e:A x:A d:A e:B x:B d:B",
         0,
         0,
         0},
        {"a priority task not yet due is passed over, also by the normal pass",
         {{true, "X", true, 50, 0, 0}, {true, "A", true, 0, 0, 0}},
         0,
         500,
         1000,
         0x50000101,
         "e:A x:A d:A",
         1,
         0,
         0},
        {"no priority task due: the normal pass runs",
         {{true, "X", true, 50, 0, 0}, {false, "N", true, 0, 0, 0}},
         1,
         500,
         1000,
         0x50000103,
         "x:N d:N",
         1,
         0,
         0},
        {"a periodic priority task runs once per run and stays",
         {{true, "P", false, 10, 0, 0}},
         10,
         500,
         1000,
         0x50000101,
         "e:P x:P",
         1,
         0,
         0},
        {"a task of interval 0 made periodic is deleted after its run",
         {{false, "Z", false, 0, 0, 0}},
         1,
         500,
         1000,
         0x50000103,
         "x:Z d:Z",
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_now = 1000;
        g_events.clear();
        // The client is shared by the rows, so a notification of an earlier row would otherwise be
        // counted again.
        m_client->ClearCalls();
        {
            // A new list per row in its own block: the tasks left over are deleted at its end,
            // before the next row clears the events.
            CIntervalTaskList list;
            list.SetMaxNotificationsCount(c.maximum);
            list.SetPrioTaskExecTime(c.budget);
            for (const TaskSpec& t : c.tasks)
                list.AddTask(
                    std::make_unique<ProbeTask>(t.name, t.runOnce, t.interval, t.result, t.step),
                    t.priority);
            // Moves only after the tasks are made. A priority task is due when its time is not
            // later than the start of the run, a normal one only when it is earlier, so 0 and 1
            // here separate the two.
            g_now += c.later;
            EXPECT_EQ(list.Run(m_session), c.want);
            EXPECT_EQ(Events(), c.wantEvents);
            EXPECT_EQ(list.GetPriorityTaskCount(), c.wantPriorityLeft);
            EXPECT_EQ(list.GetNormalTaskCount(), c.wantNormalLeft);
            EXPECT_EQ(Notifications(), c.wantNotifications);
        }
    }
}

TEST_F(IntervalTaskListTest, ADroppedQueueTellsTheClientOnceToRefreshEverything) {
    CIntervalTaskList list;
    EXPECT_EQ(list.GetMaxNotificationsCount(), 500);
    EXPECT_EQ(list.GetPrioTaskExecTime(), 1000);
    // 501 is the first length above the default maximum of 500 checked above.
    for (int i = 0; i < 501; ++i)
        list.AddTask(std::make_unique<ProbeTask>("N", true, 0), true);
    // Dropped tasks do not count as run, and the normal queue is empty, so the result is that of a
    // run with nothing to do.
    EXPECT_EQ(list.Run(m_session), 0x50000100);
    EXPECT_EQ(list.GetPriorityTaskCount(), 0);
    const auto told = m_client->CallsOf("NotifyAction");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].args, (std::vector<std::string>{"10", "", "0"}));
    // Without a session nobody is told, and the queue goes all the same.
    list.SetMaxNotificationsCount(0);
    // With a maximum of 0 a single task is already one too many.
    list.AddTask(std::make_unique<ProbeTask>("N", true, 0), true);
    EXPECT_EQ(list.Run(nullptr), 0x50000100);
    EXPECT_EQ(list.GetPriorityTaskCount(), 0);
}

TEST_F(IntervalTaskListTest, NormalTasksRunOnePerCallAndPeriodicOnesComeBackAfterTheirInterval) {
    CIntervalTaskList list;
    list.AddTask(std::make_unique<ProbeTask>("P", false, 100), false);
    list.AddTask(std::make_unique<ProbeTask>("A", true, 0), false);
    list.AddTask(std::make_unique<ProbeTask>("B", true, 0), false);
    // The steps share one list and build on each other; later is added to the clock of the step
    // before, which gives 1001, 1001, 1001, 1100, 1101, 1101 and 1202.
    struct Step {
        int later;
        HRESULT want;
        const char* wantEvents;
    } steps[] = {
        {1, 0x50000104, "x:A d:A"}, // P is not due yet
        {0, 0x50000103, "x:B d:B"}, // B is the last of the queue
        {0, 0x50000100, ""},        // P is due at 1100, the run starts at 1001
        {99, 0x50000100, ""},       // due is not earlier than the start
        {1, 0x50000103, "x:P"},     // due at 1100, the run at 1101
        {0, 0x50000100, ""},        // at most once per call: due again at 1201
        {101, 0x50000103, "x:P"},
    };
    g_now = 1000;
    for (const Step& s : steps) {
        SCOPED_TRACE(g_now + s.later);
        g_events.clear();
        g_now += s.later;
        EXPECT_EQ(list.Run(m_session), s.want);
        EXPECT_EQ(Events(), s.wantEvents);
    }
}

// OTHER stands first but is due only at 1050, so at 1010 the walk passes it without even the
// enable test and comes to SELF.
TEST_F(IntervalTaskListTest, ATaskMayChangeTheQueuesAndDeleteItselfWhileItRuns) {
    CIntervalTaskList list;
    auto self = std::make_unique<ProbeTask>("SELF", false, 10);
    self->m_action = [&] {
        // The object whose Execute is still on the stack is destroyed here; ProbeTask allows for
        // it by using only locals from then on.
        list.RemoveTask("SELF"); // deletes the running task
        list.AddTask(std::make_unique<ProbeTask>("NEW", true, 0), true);
        // Removes an entry that stands before the running one, so a position in the queue kept
        // across the call to Execute would no longer hold.
        list.RemoveTask("OTHER");
    };
    list.AddTask(std::make_unique<ProbeTask>("OTHER", false, 50), true);
    list.AddTask(std::move(self), true);
    g_now += 10;
    // The walk starts again after each run: the task added during the run runs in the same pass.
    EXPECT_EQ(list.Run(m_session), 0x50000101);
    EXPECT_EQ(Events(), "e:SELF x:SELF d:SELF d:OTHER e:NEW x:NEW d:NEW");
    EXPECT_FALSE(list.TaskExists("SELF"));
    EXPECT_FALSE(list.TaskExists("OTHER"));
    EXPECT_EQ(list.GetPriorityTaskCount(), 0);
}

TEST_F(IntervalTaskListTest, AnExceptionOfATaskLeavesTheRunAndTheQueuesConsistent) {
    CIntervalTaskList list;
    auto failing = std::make_unique<ProbeTask>("F", true, 0);
    // Thrown from inside Execute, after "x:F" is recorded, so the list gets no result back for
    // this task.
    failing->m_action = [] { throw std::runtime_error("task failed"); };
    list.AddTask(std::move(failing), true);
    list.AddTask(std::make_unique<ProbeTask>("A", true, 0), true);
    EXPECT_THROW(list.Run(m_session), std::runtime_error);
    EXPECT_EQ(Events(), "e:F x:F d:F") << "the run-once task left its queue and was deleted";
    EXPECT_FALSE(list.TaskExists("F"));
    g_events.clear();
    // A second call shows that the exception left nothing behind that blocks a run, and that A,
    // not reached the first time, is still in its queue.
    EXPECT_EQ(list.Run(m_session), 0x50000101);
    EXPECT_EQ(Events(), "e:A x:A d:A");
}

TEST_F(IntervalTaskListTest, TasksAreFoundAndRemovedByTheirExactName) {
    CIntervalTaskList list;
    list.AddTask(std::make_unique<ProbeTask>("DATASYNC", false, 100), false);
    list.AddTask(std::make_unique<ProbeTask>("ONEDATASYNC", true, 1), false);
    // The same name in both queues, so one RemoveTask has to search both and delete two tasks.
    list.AddTask(std::make_unique<ProbeTask>("ONEDATASYNC", true, 1), true);
    // A null task is accepted and not counted: the priority queue is expected to hold just
    // JOBSERVER further down.
    list.AddTask(nullptr, true);
    struct Case {
        const char* name;
        bool exists;
    } cases[] = {{"DATASYNC", true}, {"ONEDATASYNC", true}, {"datasync", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(list.TaskExists(c.name), c.exists) << c.name;

    list.RemoveTask("onedatasync");
    list.RemoveTask("ONEDATASYNC ");
    EXPECT_EQ(Events(), "") << "a name that differs in case or blanks removes nothing";
    list.RemoveTask("ONEDATASYNC");
    EXPECT_EQ(Events(), "d:ONEDATASYNC d:ONEDATASYNC");
    EXPECT_FALSE(list.TaskExists("ONEDATASYNC"));

    // The name is read before any task goes, the named task itself included.
    g_events.clear();
    auto named = std::make_unique<ProbeTask>("DATASYNC", false, 100);
    // Moving the unique_ptr does not move the task, so the reference stays good inside the list.
    // It dangles once RemoveTasksNamedAs has deleted the task, and must not be used after that
    // call.
    const CIntervalTask& inList = *named;
    list.AddTask(std::move(named), true);
    list.AddTask(std::make_unique<ProbeTask>("JOBSERVER", false, 100), true);
    list.RemoveTasksNamedAs(inList);
    EXPECT_EQ(Events(), "d:DATASYNC d:DATASYNC");
    EXPECT_EQ(list.GetNormalTaskCount(), 0);
    EXPECT_EQ(list.GetPriorityTaskCount(), 1);

    g_events.clear();
    list.AddTask(std::make_unique<ProbeTask>("N1", false, 100), false);
    list.AddTask(std::make_unique<ProbeTask>("N2", false, 100), false);
    // JOBSERVER was added before N1 and N2, so the order of the events comes from the queues and
    // not from the time of adding.
    list.DeleteAllTasks();
    EXPECT_EQ(Events(), "d:N1 d:N2 d:JOBSERVER") << "the normal queue goes first";
    EXPECT_EQ(list.GetPriorityTaskCount() + list.GetNormalTaskCount(), 0);
}

TEST_F(IntervalTaskListTest, TheListDeletesItsTasksWhenItGoes) {
    {
        CIntervalTaskList list;
        list.AddTask(std::make_unique<ProbeTask>("N", false, 100), false);
        list.AddTask(std::make_unique<ProbeTask>("P", true, 1), true);
    }
    // Read after the block, when the destructor has run; the normal queue goes first here too.
    EXPECT_EQ(Events(), "d:N d:P");
}

TEST_F(IntervalTaskListTest, TheTraceWritesAStartAndAnEndLinePerScope) {
    CIntervalTaskList list;
    EXPECT_FALSE(list.IsLogging());
    // The steps of 5 and 12 reappear below as dt values. N is made in the millisecond of the first
    // run, so it waits and is still there for the traced runs.
    list.AddTask(std::make_unique<ProbeTask>("A", true, 0, 0, 5), true);
    list.AddTask(std::make_unique<ProbeTask>("N", true, 0, 0, 12), false);
    list.Run(m_session);
    // The name is relative, so the working directory must hold no SyncLog.txt when the test
    // begins.
    EXPECT_FALSE(std::filesystem::exists("SyncLog.txt")) << "the trace is off at first";

    list.SetTrace(true);
    EXPECT_TRUE(list.IsLogging());
    list.AddTask(std::make_unique<ProbeTask>("B", true, 0, 0, 5), true);
    list.Run(m_session); // the priority pass
    g_now += 1;
    list.Run(m_session); // the normal pass
    const std::string time = R"(\d\d \d\d:\d\d:\d\d)";
    // The lines of B stand inside those of the pass, and both show 5 because only B moves the
    // clock. The twelve blanks of a start line take the place of " dt=00000005", so the arrows
    // line up. An empty priority queue writes no pass lines, which is why N has only its own pair.
    const std::vector<std::string> want = {
        R"(Start\()" + time + R"(,            \) -> --- PrioTasks ---)",
        R"(Start\()" + time + R"(,            \) -> B \t\(Interval 00000000\))",
        R"(Ende \()" + time + R"(, dt=00000005\) <- B \t\(Interval 00000000\))",
        R"(Ende \()" + time + R"(, dt=00000005\) <- --- PrioTasks ---)",
        R"(Start\()" + time + R"(,            \) -> N \t\(Interval 00000000\))",
        R"(Ende \()" + time + R"(, dt=00000012\) <- N \t\(Interval 00000000\))",
    };
    const std::vector<std::string> lines = testsupport::Lines(testsupport::ReadFile("SyncLog.txt"));
    // Stops the test on a wrong count, since the loop below indexes lines by the length of want.
    ASSERT_EQ(lines.size(), want.size()) << testsupport::ReadFile("SyncLog.txt");
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(want[i]))) << lines[i];
}

} // namespace
