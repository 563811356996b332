// The data-sync tasks: the periodic journal run "DATASYNC" and the change notification
// "ONEDATASYNC" that carries one change to one folder, run by the session's task list.
#include "jobs/interval_task_db_datasync.h"

#include "dataobjects/folder_test_support.h"
#include "jobs/interval_task_db_datasync_one.h"
#include "jobs/interval_task_list.h"
#include "platform/os/process_clock.h"
#include "session/vantrel_user.h"
#include "support/data_sync_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::int64_t g_now = 0;
// Milliseconds the clock moves on at each reading.
int g_tick = 0;
// The clock moves before it answers: at 5001 with a tick of 1 the first reading is 5002. With a
// tick of 0 time stands still until a test sets g_now.
std::int64_t TestNow() {
    g_now += g_tick;
    return g_now;
}

class DataSyncTaskTest : public foldertest::FolderOnDatabase {
protected:
    void SetUp() override {
        FolderOnDatabase::SetUp();
        g_now = 5000;
        g_tick = 0;
        // The clock is replaced before a test makes its tasks, because a task works out its due
        // time when it is constructed: 5000 plus its interval.
        platform::os::SetProcessClockSource(&TestNow);
    }
    void TearDown() override {
        // The process clock is shared by the whole program, so the test source must not stay
        // installed for later tests.
        platform::os::SetProcessClockSource(nullptr);
        FolderOnDatabase::TearDown();
    }
    // The record id of the row of DOCS whose QELKEY is the key.
    long RecordId(double key = 1.0) {
        return testsupport::CacheRecord(*m_session->GetFolderByName("DOCS"), CComVariant(key));
    }
};

TEST_F(DataSyncTaskTest, TheJournalTaskRunsEveryIntervalWhateverItsResult) {
    CIntervalTaskDbDatasync task(30000);
    EXPECT_EQ(task.GetName(), "DATASYNC");
    EXPECT_FALSE(task.IsRunOnce());
    EXPECT_EQ(task.GetDue(), 35000);
    EXPECT_EQ(task.Describe(), "DATASYNC \t(Interval 00030000)");
    g_now = 40000;
    EXPECT_EQ(task.Execute(nullptr), E_FAIL) << "no session, no journal";
    // The next due time counts from the run and not from the missed due time: 40000 + 30000, where
    // 35000 would have led to 65000. The failed run is put off by a full interval like a
    // successful one.
    EXPECT_EQ(task.GetDue(), 70000);
    g_now = 70001;
    EXPECT_EQ(task.Execute(m_session), S_OK);
    EXPECT_EQ(task.GetDue(), 100001);
}

TEST_F(DataSyncTaskTest, TheJournalTaskRunsInTheNormalQueueOfTheSessionsList) {
    CIntervalTaskList& list = m_session->GetIntervalTaskList();
    list.AddTask(std::make_unique<CIntervalTaskDbDatasync>(1000), false);
    // The task is due at 6000 but runs only once that time has passed, at 6001. That run moves the
    // due time to 7001, so 6500 finds nothing and 7002 runs it again.
    struct Step {
        int at;
        HRESULT want;
    } steps[] = {{5999, 0x50000100},
                 {6000, 0x50000100},
                 {6001, 0x50000103},
                 {6500, 0x50000100},
                 {7002, 0x50000103}};
    for (const Step& s : steps) {
        g_now = s.at;
        EXPECT_EQ(m_session->DbDatasync(), s.want) << s.at;
    }
    EXPECT_TRUE(list.TaskExists("DATASYNC"));
}

TEST_F(DataSyncTaskTest, AChangeNotificationRunsOnceOnItsFolder) {
    Run("INSERT INTO DOCS (QELKEY, NAME) VALUES (1, 'Pump')");
    CVantrelFolder* folder = m_session->GetFolderByName("V_DOCS");
    ASSERT_NE(folder, nullptr);
    // The doubled quote in the key is an SQL escape and must reach Describe() unchanged.
    auto task = std::make_unique<CIntervalTaskDbDatasyncOne>(folder, "DOCS", 3, "QELKEY='K''1'", 1);
    EXPECT_EQ(task->GetName(), "ONEDATASYNC");
    EXPECT_TRUE(task->IsRunOnce());
    EXPECT_EQ(task->GetDue(), 5001);
    EXPECT_TRUE(task->IsEnabled());
    EXPECT_EQ(task->Describe(), "ONEDATASYNC \t(Interval 00000001) \t(folder= V_DOCS, "
                                "basetable=DOCS, action=3 key=QELKEY='K''1')");

    CIntervalTaskList& list = m_session->GetIntervalTaskList();
    // The move empties the pointer, so everything asked of the task itself comes before it.
    list.AddTask(std::move(task), true);
    list.AddTask(std::make_unique<CIntervalTaskDbDatasyncOne>(folder, "PARTS", 2, "X=1", 1), true);
    list.AddTask(std::make_unique<CIntervalTaskDbDatasyncOne>(folder, "DOCS", 2, "QELKEY=1", 1),
                 true);
    EXPECT_EQ(m_session->DbDatasync(), 0x50000100) << "due one millisecond after its making";
    // A task in the priority queue runs at its due time exactly, unlike one in the normal queue,
    // which waits for the next millisecond.
    g_now = 5001;
    EXPECT_EQ(m_session->DbDatasync(), 0x50000101);
    const auto told = m_client->CallsOf("NotifyAction");
    ASSERT_EQ(told.size(), 1u) << "only the new row of a table the view reads is told";
    EXPECT_EQ(told[0].args, (std::vector<std::string>{"2", "V_DOCS", std::to_string(RecordId())}));
    // All three tasks are gone after one call, including the two that told the client nothing.
    EXPECT_FALSE(list.TaskExists("ONEDATASYNC"));
    EXPECT_EQ(m_session->DbDatasync(), 0x50000100);
}

TEST_F(DataSyncTaskTest, ManyChangesAreAppliedInOrderWithinTheBudgetAndTheRestLater) {
    CVantrelFolder* docs = m_session->GetFolderByName("DOCS");
    CVantrelFolder* view = m_session->GetFolderByName("V_DOCS");
    ASSERT_NE(docs, nullptr);
    ASSERT_NE(view, nullptr);
    CIntervalTaskList& list = m_session->GetIntervalTaskList();
    list.SetPrioTaskExecTime(3);
    for (int i = 0; i < 7; ++i) {
        // Each notification needs its row, since a change whose row is not found would tell the
        // client nothing and leave a gap in the order.
        Run("INSERT INTO DOCS (QELKEY, NAME) VALUES (" + std::to_string(i) + ", 'Doc')");
        list.AddTask(std::make_unique<CIntervalTaskDbDatasyncOne>(i % 2 ? view : docs, "DOCS", 2,
                                                                  "QELKEY=" + std::to_string(i), 1),
                     true);
    }
    // From here each reading of the clock is one millisecond later: a run reads it at its start
    // and after each task, so three tasks fill the budget.
    g_now = 5001;
    // With a budget of 3 the first run starts at 5002 and reads 5003, 5004 and 5005 after its
    // tasks; 5005 - 5002 reaches the budget and it stops.
    g_tick = 1;
    // Seven tasks are spread over the calls as 3, 3, 1 and 0. The folders alternate from DOCS on,
    // so a lost or swapped task would show in the lists.
    struct Step {
        HRESULT want;
        std::vector<std::string> wantFolders;
    } steps[] = {
        {0x50000102, {"DOCS", "V_DOCS", "DOCS"}},
        {0x50000102, {"V_DOCS", "DOCS", "V_DOCS"}},
        {0x50000101, {"DOCS"}},
        {0x50000100, {}},
    };
    for (const Step& s : steps) {
        m_client->ClearCalls();
        EXPECT_EQ(m_session->DbDatasync(), s.want);
        std::vector<std::string> folders;
        for (const auto& call : m_client->CallsOf("NotifyAction"))
            folders.push_back(call.args.at(1));
        EXPECT_EQ(folders, s.wantFolders);
    }

    // More waiting changes than the maximum: none is applied, the client refreshes everything.
    list.SetMaxNotificationsCount(2);
    // Three tasks exceed the maximum of 2. Their interval of 0 makes them due at once, so it is
    // the count and not the time that keeps them from being applied.
    for (int i = 0; i < 3; ++i)
        list.AddTask(std::make_unique<CIntervalTaskDbDatasyncOne>(docs, "DOCS", 3, "QELKEY=1", 0),
                     true);
    m_client->ClearCalls();
    EXPECT_EQ(m_session->DbDatasync(), 0x50000100);
    const auto told = m_client->CallsOf("NotifyAction");
    ASSERT_EQ(told.size(), 1u);
    // One message with an empty folder name and record 0 stands in for the three single ones, and
    // the waiting tasks are dropped.
    EXPECT_EQ(told[0].args, (std::vector<std::string>{"10", "", "0"}));
    EXPECT_FALSE(list.TaskExists("ONEDATASYNC"));
}

} // namespace
