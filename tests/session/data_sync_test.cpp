// Data-change propagation: a change of a base-table row becomes one data-sync task per open
// folder that takes it (in the priority queue for the session's own writes), resets the folders
// for a reset, forgets the cached selections of the views once per run, and is handled once when
// the session's own write comes back through the change journal.
#include "session/vantrel_user.h"

#include "dataobjects/folder_com_fixture.h"
#include "jobs/interval_task_list.h"
#include "session/application_role.h"
#include "support/data_sync_tasks.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "tools/demo_configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::DataSyncTasks;
using Tasks = std::vector<std::string>;

// Serves both as the view the folders read and as the base table named in a change.
constexpr const char* kTable = "DEMO_DOCUMENT";

// A logged-in session of the demo database with the demo's element types (DEMO.DRAWING derives
// from DEMO.ITEM) and open folders on DEMO_DOCUMENT, in map order:
// - DEMO_DOCUMENT, a folder of no configured type, whose cache has held no record;
// - F_A, a configured folder with a cached record, and F_B, one without;
// - F_DRAWING and F_ITEM of the entity types DEMO.DRAWING and DEMO.ITEM, records cached;
// - F_EXCLUDED, excluded from the data sync, a record cached;
// and F_USERS, a folder on another table. F_EXCLUDED is listed last in the folder structure, as
// the types listed after a type inherit its settings.
class DataSyncTest : public foldercom::LoggedInFolder {
protected:
    void SetUp() override {
        LoggedInFolder::SetUp();
        // A fatal failure in the base SetUp merely returns from that function, so it has to be
        // asked for here before going on with a half-made fixture.
        ASSERT_FALSE(HasFatalFailure());
        // Done before the login, so that the session finds the element types when it starts.
        tools::AddDemoConfiguration(m_made.database_file);
        m_session = LoggedIn();
        ASSERT_NE(m_session.p, nullptr);
        AddFolderType("F_A", 2, {{"DBVIEW", kTable}});
        AddFolderType("F_B", 3, {{"DBVIEW", kTable}});
        AddFolderType("F_DRAWING", 4, {{"DBVIEW", kTable}, {"Entity_Type", "DEMO.DRAWING"}});
        AddFolderType("F_ITEM", 5, {{"DBVIEW", kTable}, {"Entity_Type", "DEMO.ITEM"}});
        // Gets 7, the highest number, to stay last in the folder structure, although F_USERS is
        // added after it with 6. A lower number would let the types behind it inherit the
        // exclusion.
        AddFolderType("F_EXCLUDED", 7, {{"DBVIEW", kTable}, {"ExcludeFromDBDataSync", "1"}});
        AddFolderType("F_USERS", 6, {{"DBVIEW", "ELEMENT"}});
        // The types added above become known to the session here, so this must come before the
        // folders are asked for.
        RebuildObjectModel();
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (4711, 'Pump')");
        for (const char* name :
             {"DEMO_DOCUMENT", "F_A", "F_B", "F_DRAWING", "F_ITEM", "F_EXCLUDED", "F_USERS"})
            ASSERT_NE(Folder(name), nullptr) << name;
        // DEMO_DOCUMENT and F_B are left out on purpose: the cases on deletes and on unconfigured
        // folders need caches that never held a record.
        for (const char* name : {"F_A", "F_DRAWING", "F_ITEM", "F_EXCLUDED"})
            ASSERT_NE(testsupport::CacheRecord(*Folder(name), CComVariant(4711.0)), 0) << name;
        // Whatever the preparation left waiting would otherwise show up among a test's own tasks.
        m_session->GetIntervalTaskList().DeleteAllTasks();
        // With interval 0 no change is skipped as already handled, so tests may repeat the same
        // table, action and key. The test of the interval sets its own values.
        m_session->GetEnvironment().put("DBSYNC_INTERVAL=0");
    }

    // Takes the waiting tasks out of the list: their texts.
    Tasks TakeTasks() {
        // The texts must be read before the list is emptied.
        const Tasks tasks = DataSyncTasks(*m_session);
        m_session->GetIntervalTaskList().DeleteAllTasks();
        return tasks;
    }
    // Counts over the whole trace file, which keeps growing during a test, so the expected numbers
    // are running totals.
    static int TraceLinesWith(const std::string& text) {
        const std::string trace = testsupport::ReadFile("dbms_log.txt");
        int count = 0;
        for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1))
            ++count;
        return count;
    }
};

// Which folders take a change depends on the action. An update or insert reaches configured
// folders even with an empty cache, such as F_B, but passes the unconfigured DEMO_DOCUMENT, which
// has held no record. A delete also passes F_B, as it has nothing to forget.
TEST_F(DataSyncTest, AChangeBecomesOneTaskForEachFolderThatTakesIt) {
    struct Case {
        const char* what;
        const char* baseTable;
        // 1 is a delete, 2 an insert, 3 an update and 4 a reset; 0 stands for a value outside
        // these.
        int action;
        const char* key;
        bool ownWrite;
        // Empty means the type is unknown, and then the folders of both entity types take the
        // change. A folder without an entity type, such as F_A, is not held back by this test.
        const char* entityType;
        int ignoreEntityType;
        // Queue, folder, base table, action and key, in the order of the folders. P is the
        // priority queue, used for own writes, and N the normal one.
        Tasks want;
    } cases[] = {
        {"an update from the journal reaches the configured folders and those with records",
         kTable,
         3,
         "QELKEY=4711",
         false,
         "",
         0,
         {"N F_A DEMO_DOCUMENT 3 QELKEY=4711", "N F_B DEMO_DOCUMENT 3 QELKEY=4711",
          "N F_DRAWING DEMO_DOCUMENT 3 QELKEY=4711", "N F_ITEM DEMO_DOCUMENT 3 QELKEY=4711"}},
        {"a delete passes the folders whose cache never held a record",
         kTable,
         1,
         "QELKEY=4711",
         false,
         "",
         0,
         {"N F_A DEMO_DOCUMENT 1 QELKEY=4711", "N F_DRAWING DEMO_DOCUMENT 1 QELKEY=4711",
          "N F_ITEM DEMO_DOCUMENT 1 QELKEY=4711"}},
        {"an own insert of a drawing reaches the folders of drawings and of their ancestors",
         kTable,
         2,
         "QELKEY=1",
         true,
         "DEMO.DRAWING",
         0,
         {"P F_A DEMO_DOCUMENT 2 QELKEY=1", "P F_B DEMO_DOCUMENT 2 QELKEY=1",
          "P F_DRAWING DEMO_DOCUMENT 2 QELKEY=1", "P F_ITEM DEMO_DOCUMENT 2 QELKEY=1"}},
        {"an own update of an item passes the folder of drawings",
         kTable,
         3,
         "QELKEY=1",
         true,
         "DEMO.ITEM",
         0,
         {"P F_A DEMO_DOCUMENT 3 QELKEY=1", "P F_B DEMO_DOCUMENT 3 QELKEY=1",
          "P F_ITEM DEMO_DOCUMENT 3 QELKEY=1"}},
        {"without the entity-type test the item reaches the folder of drawings",
         kTable,
         3,
         "QELKEY=1",
         true,
         "DEMO.ITEM",
         1,
         {"P F_A DEMO_DOCUMENT 3 QELKEY=1", "P F_B DEMO_DOCUMENT 3 QELKEY=1",
          "P F_DRAWING DEMO_DOCUMENT 3 QELKEY=1", "P F_ITEM DEMO_DOCUMENT 3 QELKEY=1"}},
        {"a journal action none of the four reaches every folder on the table, as it came",
         kTable,
         0,
         "TITLE='O''Neil'",
         false,
         "",
         0,
         {"N DEMO_DOCUMENT DEMO_DOCUMENT 0 TITLE='O''Neil'",
          "N F_A DEMO_DOCUMENT 0 TITLE='O''Neil'", "N F_B DEMO_DOCUMENT 0 TITLE='O''Neil'",
          "N F_DRAWING DEMO_DOCUMENT 0 TITLE='O''Neil'",
          "N F_ITEM DEMO_DOCUMENT 0 TITLE='O''Neil'"}},
        {"a reset makes no task", kTable, 4, "", false, "", 0, {}},
        {"a table no open folder reads makes no task",
         "NO_SUCH_TABLE",
         3,
         "QELKEY=1",
         true,
         "",
         0,
         {}},
        {"a table read by another folder reaches that one only",
         "ELEMENT",
         3,
         "QELKEY=1",
         false,
         "",
         1,
         {"N F_USERS ELEMENT 3 QELKEY=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written for each case, 0 included, so that a 1 from an earlier case does not carry over.
        m_session->GetEnvironment().put(
            ("IgnoreEtypeOnDBDataSync=" + std::to_string(c.ignoreEntityType)).c_str());
        m_session->DBDataSync(c.baseTable, c.action, c.key, c.ownWrite, c.entityType);
        EXPECT_EQ(TakeTasks(), c.want);
    }
    // A table counts as synced even when no task came of it, as NO_SUCH_TABLE shows.
    EXPECT_EQ(m_session->GetSyncedBaseTables(),
              (std::set<std::string>{"DEMO_DOCUMENT", "ELEMENT", "NO_SUCH_TABLE"}));
}

TEST_F(DataSyncTest, TheCachedSelectionsOfTheViewsAreForgottenOncePerTableAndRun) {
    // The clearing is visible only through its trace lines, so tracing has to be on before the
    // first change.
    m_session->GetEnvironment().put("_DB_TRACE_=2");
    const std::string line = "cleanup SelectionCache for ViewName ";
    m_session->DBDataSync(kTable, 3, "QELKEY=1", false, "");
    // Every open folder on the table, the excluded one too.
    EXPECT_EQ(TraceLinesWith(line), 6);
    m_session->DBDataSync(kTable, 2, "QELKEY=2", false, "");
    m_session->DBDataSync("ELEMENT", 3, "QELKEY=2", false, "");
    // The seventh line comes from F_USERS, the one folder on ELEMENT; the insert into
    // DEMO_DOCUMENT before it added none.
    EXPECT_EQ(TraceLinesWith(line), 7) << "a second change of the table in the run clears nothing";
    // Forgetting the synced tables starts a new run, so the six folders are cleared again: 7 and 6
    // make 13.
    m_session->ClearSyncedBaseTables();
    m_session->DBDataSync(kTable, 3, "QELKEY=1", false, "");
    EXPECT_EQ(TraceLinesWith(line), 13);
}

TEST_F(DataSyncTest, TheTraceShowsEveryOpenFolderAndTheTasksStayTheSame) {
    m_session->DBDataSync(kTable, 3, "QELKEY=9", false, "");
    // Taken without the trace as the measure for the traced call, which repeats the very same
    // change.
    const Tasks untraced = TakeTasks();
    m_session->GetEnvironment().put("_DB_TRACE_=4096");
    m_session->DBDataSync(kTable, 3, "QELKEY=9", false, "");
    EXPECT_EQ(TakeTasks(), untraced);
    // Three of these four get no task, being unconfigured without records, on another table, or
    // excluded, and are traced all the same. The line names the table of the change, so F_USERS
    // appears with DEMO_DOCUMENT too.
    for (const char* name : {"DEMO_DOCUMENT", "F_A", "F_USERS", "F_EXCLUDED"})
        EXPECT_EQ(TraceLinesWith(std::string("Folder='") + name +
                                 "'(DBKey='QELKEY') with "
                                 "Basetable=DEMO_DOCUMENT, Action=3, Key=QELKEY=9"),
                  1)
            << name;
    EXPECT_EQ(TraceLinesWith("\"DEMO_DOCUMENT\" -> Folder ignored on DBDataSync()! unknown in "
                             "Configuration!"),
              1);
}

// The steps build on one another and must stay in this order. With an interval, a handled change
// is remembered by table, action and key, and a journal row with the same three is skipped. The
// fourth step forgets them first, so its row makes 4 tasks; that row is then remembered itself,
// which is why the fifth makes none.
TEST_F(DataSyncTest, WithAnIntervalAnOwnWriteComesBackFromTheJournalOnlyUntilTheRunEnds) {
    struct Step {
        const char* what;
        const char* interval;
        bool ownWrite;
        bool endRun; // the journal run ends before the step: the notifications are forgotten
        size_t wantTasks;
    } steps[] = {
        {"own write", "30000", true, false, 4},
        {"its journal row is skipped", "30000", false, false, 0},
        {"an own write is never skipped", "30000", true, false, 4},
        {"after the run the row is handled again", "30000", false, true, 4},
        {"once more it is known", "30000", false, false, 0},
        {"without an interval nothing is skipped", "0", false, false, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        m_session->GetEnvironment().put((std::string("DBSYNC_INTERVAL=") + s.interval).c_str());
        // Must come before the change, which would otherwise still be found among the remembered
        // ones and be skipped.
        if (s.endRun)
            m_session->ClearClientDBDataSyncItems(false);
        m_session->DBDataSync(kTable, 3, "QELKEY=7", s.ownWrite, "");
        const Tasks tasks = TakeTasks();
        EXPECT_EQ(tasks.size(), s.wantTasks);
        for (const std::string& task : tasks)
            EXPECT_EQ(task[0], s.ownWrite ? 'P' : 'N') << task;
    }
    // The repeated changes leave a single entry, and the last step, without an interval, does not
    // remove it.
    EXPECT_EQ(m_session->GetClientDBDataSyncItemsDone(),
              std::set<std::string>{"DEMO_DOCUMENT_3_QELKEY=7"});
}

TEST_F(DataSyncTest, AResetResetsEveryFolderOnTheTableAndOneFailingFolderStopsNoOther) {
    // Drops the calls made during the preparation, so that the list below holds those of the reset
    // alone.
    m_client->ClearCalls();
    // The client fails while the second folder on the table is reset.
    m_client->Script("NotifyAction", {});
    // The scripted answers are used up in order: DEMO_DOCUMENT gets the plain one above, F_A this
    // one, and the folders after it succeed again.
    m_client->Script("NotifyAction", {.raise = true});
    m_session->DBDataSync(kTable, 4, "", false, "");
    std::vector<std::string> told;
    for (const auto& call : m_client->CallsOf("NotifyAction"))
        told.push_back(call.args.at(0) + " " + call.args.at(1));
    // A reset goes further than other changes: the excluded folder and the unconfigured one are
    // told as well. F_A is listed because its call was made before it failed.
    EXPECT_EQ(told, (std::vector<std::string>{"10 DEMO_DOCUMENT", "10 F_A", "10 F_B",
                                              "10 F_DRAWING", "10 F_EXCLUDED", "10 F_ITEM"}));
    // The folders are reset within the call itself, so nothing waits in the list.
    EXPECT_TRUE(DataSyncTasks(*m_session).empty());
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("Unhandled Exception in DBDataSync (Folder 'F_A')"), std::string::npos)
        << log;
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2128), 1);
}

// The queue holds requests, not tasks: two writes wait as 2 entries and become 8 tasks on
// flushing, one for each of four folders. They keep the order of the writes, so those for 4711
// come before those for 4712.
TEST_F(DataSyncTest, OwnWritesAreHeldBackUntilTheWriteIsDoneUnlessDeferringIsOff) {
    struct Case {
        const char* what;
        bool defer;
        bool jobServer;
        size_t wantQueued;
        Tasks want;
    } cases[] = {
        {"deferring",
         true,
         false,
         2,
         {"P F_A DEMO_DOCUMENT 3 QELKEY=4711", "P F_B DEMO_DOCUMENT 3 QELKEY=4711",
          "P F_DRAWING DEMO_DOCUMENT 3 QELKEY=4711", "P F_ITEM DEMO_DOCUMENT 3 QELKEY=4711",
          "P F_A DEMO_DOCUMENT 2 QELKEY=4712", "P F_B DEMO_DOCUMENT 2 QELKEY=4712",
          "P F_DRAWING DEMO_DOCUMENT 2 QELKEY=4712", "P F_ITEM DEMO_DOCUMENT 2 QELKEY=4712"}},
        {"while a log row is written", false, false, 0, {}},
        {"with a running job server", true, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The session is shared by the cases, so requests left by an earlier one must go before
        // the count.
        m_session->ClearDeferredDBDataSync();
        m_session->SetDeferDBDataSync(c.defer);
        // A running job server keeps requests out of the queue even while deferring is on.
        m_session->GetApplicationRole()->SetJobServerRunning(c.jobServer);
        m_session->QueueDBDataSync(kTable, 3, "QELKEY=4711");
        m_session->QueueDBDataSync(kTable, 2, "QELKEY=4712");
        EXPECT_EQ(m_session->GetQueuedDBDataSync().size(), c.wantQueued);
        // The entity type is supplied here and not when queuing. DEMO.DRAWING lets both F_DRAWING
        // and F_ITEM take the changes.
        m_session->FlushDeferredDBDataSync("DEMO.DRAWING");
        EXPECT_EQ(TakeTasks(), c.want);
    }
    // Held back while deferring, a request is not replayed once deferring is off.
    m_session->GetApplicationRole()->SetJobServerRunning(false);
    m_session->SetDeferDBDataSync(true);
    m_session->QueueDBDataSync(kTable, 3, "QELKEY=4711");
    // Switched off between queuing and flushing, so the flush must look at the setting as it is
    // then and not as it was when the request came in.
    m_session->SetDeferDBDataSync(false);
    m_session->FlushDeferredDBDataSync("");
    EXPECT_TRUE(TakeTasks().empty());
    m_session->SetDeferDBDataSync(true);
    m_session->ClearDeferredDBDataSync();
    EXPECT_TRUE(m_session->GetQueuedDBDataSync().empty());
}

TEST_F(DataSyncTest, AFolderResetWithoutADatabaseReachesNoFolder) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    // The result reports the journal row that could not be written. The table is still noted as
    // synced, so the local part of the reset has run, with no folder to reach.
    EXPECT_EQ(session->ResetFolder("DOCUMENTS", false), -1) << "no journal row to be written";
    EXPECT_EQ(session->GetSyncedBaseTables(), std::set<std::string>{"DOCUMENTS"});
    EXPECT_EQ(session->GetIntervalTaskList().GetNormalTaskCount(), 0);
}

} // namespace
