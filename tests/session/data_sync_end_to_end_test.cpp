// Data changes end to end, on both database personalities: a change of a record that the session
// has cached, written by another session or by the session itself, reaches the session's folder
// through the interval tasks run by DbDatasync: the record leaves the folder's cache and the
// client is told of it by its record id, for an update and for a delete.
#include "session/vantrel_user.h"

#include "base/kernel_rights.h"
#include "database/connection_base.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "jobs/interval_task_db_datasync.h"
#include "jobs/interval_task_list.h"
#include "platform/os/process_clock.h"
#include "session/login_on_database.h"
#include "support/data_sync_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::int64_t g_now = 0;
std::int64_t TestNow() {
    return g_now;
}

class DataSyncEndToEnd : public logintest::LoginOnDatabase,
                         public testing::WithParamInterface<bool> {
protected:
    DataSyncEndToEnd() : LoginOnDatabase(GetParam()) {}
    void SetUp() override {
        LoginOnDatabase::SetUp();
        g_now = 1000;
        platform::os::SetProcessClockSource(&TestNow);
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (4711, 'Pump')");
        m_session = LoggedIn();
        m_other = LoggedIn();
        ASSERT_FALSE(HasFatalFailure());
        m_other->SetUserInteraction(nullptr);
        m_folder = m_session->GetFolderByName("DEMO_DOCUMENT");
        ASSERT_NE(m_folder, nullptr);
        m_recordId = testsupport::CacheRecord(*m_folder, CComVariant(4711.0));
        ASSERT_NE(m_recordId, 0);
        m_session->GetIntervalTaskList().DeleteAllTasks();
    }
    void TearDown() override {
        m_other.Release();
        m_session.Release();
        platform::os::SetProcessClockSource(nullptr);
        LoginOnDatabase::TearDown();
    }

    // A session of the demo user whose default connection knows the journal and stands at its
    // end.
    CComPtr<CVANTRELUser> LoggedIn() {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, "DEMO", m_made.demo_password), S_OK);
        CVantrelConnection handle(session.p, "QELDefaultConnection");
        EXPECT_TRUE(handle.Reconnect());
        CConnectionBase* entry = session->GetDatabaseAccessItem().GetConnectionById(0);
        entry->CheckSystemObjects(session.p, handle.GetADOConnection());
        EXPECT_EQ(entry->GetDMLObjectsFlag(), 1);
        EXPECT_EQ(handle.DBDataSyncGetLastID(), S_OK);
        return session;
    }
    // The record through the session's folder, its title changed and written.
    static HRESULT UpdateTitle(CVANTRELUser& session, LONG recordId, const char16_t* title) {
        const KernelRights rights(session.GetKernelRightsCounter());
        CComPtr<IRecordBuffer> record;
        CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
        if (folder == nullptr || folder->GetRecordAtRecId(recordId, &record) != S_OK)
            return E_UNEXPECTED;
        if (record->SetValue(CComVariant(u"TITLE"), CComVariant(title)) != S_OK)
            return E_INVALIDARG;
        return record->Update();
    }
    // The record through the session's folder, deleted.
    static HRESULT Delete(CVANTRELUser& session, LONG recordId) {
        const KernelRights rights(session.GetKernelRightsCounter());
        CComPtr<IRecordBuffer> record;
        CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
        if (folder == nullptr || folder->GetRecordAtRecId(recordId, &record) != S_OK)
            return E_UNEXPECTED;
        return record->Delete();
    }
    // "<action> DEMO_DOCUMENT <the record's id>".
    std::string Told(int action) const {
        return std::to_string(action) + " DEMO_DOCUMENT " + std::to_string(m_recordId);
    }
    CComPtr<IRecordBuffer> Cached() {
        CComPtr<IRecordBuffer> record;
        EXPECT_EQ(m_folder->GetRecordAtRecId(m_recordId, &record), S_OK);
        return record;
    }
    // The client's NotifyAction calls as "<action> <folder> <record id>", then forgotten.
    std::vector<std::string> TakeNotifications() {
        std::vector<std::string> told;
        for (const auto& call : m_client->CallsOf("NotifyAction"))
            told.push_back(call.args.at(0) + " " + call.args.at(1) + " " + call.args.at(2));
        m_client->ClearCalls();
        return told;
    }

    CComPtr<CVANTRELUser> m_session;
    CComPtr<CVANTRELUser> m_other;
    CVantrelFolder* m_folder = nullptr;
    LONG m_recordId = 0;
};

TEST_P(DataSyncEndToEnd, AnotherSessionsUpdateAndDeleteReachTheFolderThroughTheJournalTask) {
    const CComPtr<IRecordBuffer> before = Cached();
    ASSERT_EQ(Cached(), before) << "the folder hands out its cached record";
    m_session->GetIntervalTaskList().AddTask(std::make_unique<CIntervalTaskDbDatasync>(1000),
                                             false);
    ASSERT_EQ(UpdateTitle(*m_other, m_recordId, u"Valve"), S_OK);
    m_client->ClearCalls();

    // Due 1000 ms after it was added: the first call after that runs it.
    g_now = 2001;
    EXPECT_EQ(m_session->DbDatasync(), CIntervalTaskList::kLastNormalTaskRan);
    const std::vector<std::string> tasks = testsupport::DataSyncTasks(*m_session);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].rfind("N DEMO_DOCUMENT DEMO_DOCUMENT 3 ", 0), 0u) << tasks[0];
    EXPECT_EQ(Cached(), before) << "nothing changes before the task runs";
    EXPECT_TRUE(TakeNotifications().empty());

    // The task made at 2001 is due a millisecond later.
    g_now = 2003;
    EXPECT_EQ(m_session->DbDatasync(), CIntervalTaskList::kLastNormalTaskRan);
    EXPECT_TRUE(testsupport::DataSyncTasks(*m_session).empty());
    EXPECT_EQ(TakeNotifications(), std::vector<std::string>{Told(3)});
    const CComPtr<IRecordBuffer> after = Cached();
    EXPECT_NE(after, before) << "the record left the cache";
    CComVariant title;
    after->GetValue(CComVariant(u"TITLE"), &title);
    EXPECT_EQ(CComBSTR(title.bstrVal).ToAnsi(), "Valve");

    // The other session deletes the row: the next journal run finds it, and the folder tells
    // the client of the record that is gone.
    ASSERT_EQ(Delete(*m_other, m_recordId), S_OK);
    m_client->ClearCalls();
    g_now = 3002;
    EXPECT_EQ(m_session->DbDatasync(), CIntervalTaskList::kLastNormalTaskRan);
    const std::vector<std::string> deleted = testsupport::DataSyncTasks(*m_session);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].rfind("N DEMO_DOCUMENT DEMO_DOCUMENT 1 ", 0), 0u) << deleted[0];
    g_now = 3004;
    EXPECT_EQ(m_session->DbDatasync(), CIntervalTaskList::kLastNormalTaskRan);
    EXPECT_EQ(TakeNotifications(), std::vector<std::string>{Told(1)});
    CComPtr<IRecordBuffer> gone;
    EXPECT_NE(m_folder->GetRecordAtRecId(m_recordId, &gone), S_OK) << "nor is it cached";
}

TEST_P(DataSyncEndToEnd, OwnUpdatesAndDeletesReachTheFolderThroughThePriorityQueue) {
    ASSERT_EQ(UpdateTitle(*m_session, m_recordId, u"Valve"), S_OK);
    const std::vector<std::string> tasks = testsupport::DataSyncTasks(*m_session);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].rfind("P DEMO_DOCUMENT DEMO_DOCUMENT 3 ", 0), 0u) << tasks[0];
    m_client->ClearCalls();

    g_now = 1002;
    EXPECT_EQ(m_session->DbDatasync(), CIntervalTaskList::kPriorityTasksDone);
    EXPECT_TRUE(testsupport::DataSyncTasks(*m_session).empty());
    EXPECT_EQ(TakeNotifications(), std::vector<std::string>{Told(3)});

    ASSERT_EQ(Delete(*m_session, m_recordId), S_OK);
    m_client->ClearCalls();
    g_now = 1004;
    EXPECT_EQ(m_session->DbDatasync(), CIntervalTaskList::kPriorityTasksDone);
    EXPECT_EQ(TakeNotifications(), std::vector<std::string>{Told(1)});
}

INSTANTIATE_TEST_SUITE_P(Personalities, DataSyncEndToEnd, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MsSql";
                         });

} // namespace
