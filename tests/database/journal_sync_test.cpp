#include "database/connection_base.h"

#include "database/connection_factory.h"
#include "database/connection_list.h"
#include "database/data_sync_trace.h"
#include "database/journal_clock.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using dbtest::B;
using dbtest::HandedChange;
using dbtest::HandedChanges;
using dbtest::LinesWithCode;
using testsupport::ReadFile;

// A database that cannot be opened.
constexpr const char* kNowhere = "Provider=SQLOLEDB;Data Source=/no/such/folder;Initial Catalog=X";

// What a journal row handed to the session must carry.
struct Change {
    std::string baseTable;
    int action;
    std::string key;
};

void ExpectChanges(const std::vector<HandedChange>& got, const std::vector<Change>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("change " + std::to_string(i) + ": " + want[i].baseTable);
        EXPECT_EQ(got[i].baseTable, want[i].baseTable);
        EXPECT_EQ(got[i].action, want[i].action);
        EXPECT_EQ(got[i].key, want[i].key);
    }
}

// A clock that moves on 600 ms at every reading, so that a run stops after its second row.
std::atomic<long long> g_fakeNow{0};
long long FakeClock() {
    return g_fakeNow += 600;
}

// Uses the fake clock while it lives.
class FakeJournalClock {
public:
    FakeJournalClock() : m_replaced(database::SetJournalClock(&FakeClock)) {}
    ~FakeJournalClock() { database::SetJournalClock(m_replaced); }

private:
    database::JournalClock m_replaced;
};

class JournalSyncTest : public dbtest::SessionOnDatabase {
protected:
    // Connects the session's default entry as the login does and runs the first-use checks; the
    // session traces the changes it is handed.
    void Connect() {
        m_session->GetEnvironment().put("_DB_TRACE_=4096");
        m_entry = DefaultEntryWithLogin();
        m_handle = std::make_unique<CVantrelConnection>(m_session.p, "QELDefaultConnection");
        ASSERT_TRUE(m_handle->Reconnect());
        m_entry->CheckSystemObjects(m_session.p, m_handle->GetADOConnection());
        ASSERT_EQ(m_entry->GetDMLObjectsFlag(), 1);
    }
    void Run(const std::string& statement) {
        m_handle->GetADOConnection()->Execute(B(statement), nullptr,
                                              adCmdText | adExecuteNoRecords);
    }
    std::string Scalar(const std::string& query) {
        _RecordsetPtr records = m_handle->GetADOConnection()->Execute(B(query), nullptr, adCmdText);
        CComVariant value = records->GetFields()->GetItem(CComVariant(0L))->GetValue();
        value.ChangeType(VT_BSTR);
        return platform::com::BstrToAnsi(value.bstrVal);
    }
    int MaxJournalID() { return std::stoi(Scalar("SELECT MAX(ID) FROM DML_LOG")); }
    void Write(const char* baseTable, int action, const char* key) {
        ASSERT_EQ(m_handle->WriteDMLLog(B(baseTable), action, B(key)), S_OK);
    }

    CConnectionBase* m_entry = nullptr;
    std::unique_ptr<CVantrelConnection> m_handle;
};

// Session A in a second process: writes its changes after the word of the parent, then ends
// with 0, or the number of the step that failed.
int RunWriterProcess(CVANTRELUser& session, int wait) {
    char go = 0;
    pollfd ready{wait, POLLIN, 0};
    if (poll(&ready, 1, 20000) != 1 || read(wait, &go, 1) != 1)
        return 10;
    CVantrelConnection handle(&session, "QELDefaultConnection");
    if (!handle.Reconnect())
        return 11;
    if (handle.WriteDMLLog(B("DOCUMENTS"), 2, B("1001.00000")) != S_OK ||
        handle.WriteDMLLog(B("DOCUMENTS"), 3, B("K'7")) != S_OK)
        return 12;
    if (session.ResetFolder("PARTS", false) != 0)
        return 13;
    if (handle.WriteDMLLog(B("DOCUMENTS"), 1, B("1001.00000")) != S_OK)
        return 14;
    return 0;
}

TEST_F(JournalSyncTest, ASecondProcessChangesArriveInIdOrderAndOnlyOnce) {
    // Process A is made before this process opens the database, and writes once B stands at
    // the journal's end.
    int toChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(toChild[1]);
        m_entry = DefaultEntryWithLogin();
        _exit(RunWriterProcess(*m_session, toChild[0]));
    }
    close(toChild[0]);

    Connect();
    Write("BEFORE", 2, "1.00000");
    ASSERT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    const char go = 1;
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    close(toChild[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(m_handle->SyncAllConnections(), S_OK);
    const std::vector<Change> kFromA = {{"DOCUMENTS", 2, "1001.00000"},
                                        {"DOCUMENTS", 3, "K'7"},
                                        {"PARTS", 4, " "},
                                        {"DOCUMENTS", 1, "1001.00000"}};
    ExpectChanges(HandedChanges(), kFromA);
    EXPECT_EQ(m_entry->GetLastJournalID(), MaxJournalID());

    // The next run starts after the last row handled.
    EXPECT_EQ(m_handle->SyncAllConnections(), S_OK);
    ExpectChanges(HandedChanges(), kFromA);
}

TEST_F(JournalSyncTest, RowsArriveAsWrittenUnknownActionsAsZeroAndLongTextsCut) {
    Connect();
    ASSERT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    // The longest texts the columns hold; the key is cut to its field of 1023 characters.
    const std::string longTable(128, 'T');
    const std::string longKey(1024, 'k');
    struct Case {
        std::string baseTable, action, key; // "NULL" stands for a NULL value
        Change want;
    };
    const Case kCases[] = {
        {"DOCUMENTS", "DELETE", "1", {"DOCUMENTS", 1, "1"}},
        {"DOCUMENTS", "MERGE", "2", {"DOCUMENTS", 0, "2"}},
        {"DOCUMENTS", "delete", "3", {"DOCUMENTS", 0, "3"}},
        {"NULL", "NULL", "NULL", {"", 0, ""}},
        {"DOCUMENTS", "RESETFOLDERS", "\xe4 ' --", {"DOCUMENTS", 4, "\xe4 ' --"}},
        {longTable, "UPDATE", longKey, {longTable, 3, longKey.substr(0, 1023)}},
    };
    std::vector<Change> want;
    for (const Case& c : kCases) {
        const auto literal = [](const std::string& text) {
            if (text == "NULL")
                return text;
            std::string quoted = "'";
            for (const char ch : text)
                quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
            return quoted + "'";
        };
        Run("INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES (" + literal(c.baseTable) +
            "," + literal(c.action) + "," + literal(c.key) + ")");
        want.push_back(c.want);
    }
    Write("AFTER", 2, "9");
    want.push_back({"AFTER", 2, "9"});
    // The journal insert cuts a table and a key longer than their columns.
    const std::string tooLongTable(140, 'U');
    const std::string tooLongKey(1500, 'q');
    Write(tooLongTable.c_str(), 2, tooLongKey.c_str());
    want.push_back({tooLongTable.substr(0, 128), 2, tooLongKey.substr(0, 1023)});

    m_session->GetEnvironment().put("_DB_TRACE_=4096");
    EXPECT_EQ(m_entry->DBDataSyncAll(m_session.p), S_OK);
    ExpectChanges(HandedChanges(), want);
    EXPECT_EQ(m_entry->GetLastJournalID(), MaxJournalID()) << "nothing is left behind";
    const std::string trace = ReadFile("dbms_log.txt");
    for (const char* line :
         {"CConnectionBase::DBDataSyncAll():Start(", "CConnectionBase::DBDataSyncAll():End",
          "DBDataSyncAll: Basetable=DOCUMENTS, Action=0, Key=2\r\n",
          "DBDataSyncAll: Basetable=AFTER, Action=2, Key=9"})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
}

TEST_F(JournalSyncTest, ARunStopsAtItsTimeBudgetAndTheNextGoesOnAfterIt) {
    Connect();
    ASSERT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    // With the duplicate filter on, the session keeps the notifications it handled.
    m_session->GetEnvironment().put("DBSYNC_INTERVAL=30000");
    const std::vector<Change> kRows = {
        {"A", 2, "1"}, {"B", 2, "2"}, {"C", 3, "3"}, {"D", 1, "4"}, {"E", 2, "5"}};
    for (const Change& row : kRows)
        Write(row.baseTable.c_str(), row.action, row.key.c_str());
    const FakeJournalClock clock;

    struct Step {
        size_t handled;               // changes received after the run
        std::set<std::string> synced; // base tables handled in the run
        size_t done;                  // notifications known as handled after the run
    };
    const Step kSteps[] = {
        {2, {"A", "B"}, 2}, // stopped after its second row: the notifications are kept
        {4, {"C", "D"}, 4}, // stopped again
        {5, {"E"}, 0},      // complete: the notifications are forgotten
        {5, {"E"}, 0},      // empty: the base tables of the last run stay
    };
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        EXPECT_EQ(m_entry->DBDataSyncAll(m_session.p), S_OK);
        const std::vector<HandedChange> got = HandedChanges();
        ExpectChanges(got, std::vector<Change>(kRows.begin(), kRows.begin() + kSteps[i].handled));
        EXPECT_EQ(m_session->GetSyncedBaseTables(), kSteps[i].synced);
        EXPECT_EQ(m_session->GetClientDBDataSyncItemsDone().size(), kSteps[i].done);
    }
    EXPECT_EQ(m_entry->GetLastJournalID(), MaxJournalID());
}

TEST_F(JournalSyncTest, WithoutTheRecordWriteObjectsARunDoesNothing) {
    UseIni(IniText());
    CConnectionBase* entry = m_session->GetDatabaseAccessItem().GetConnectionById(0);
    ASSERT_EQ(entry->GetDMLObjectsFlag(), 0);
    entry->SetConnectString(B(kNowhere));
    m_session->ClearClientDBDataSyncItems(false);
    EXPECT_EQ(entry->DBDataSyncAll(m_session.p), S_OK);
    EXPECT_EQ(entry->GetLastJournalID(), -1);
    EXPECT_TRUE(HandedChanges().empty());
    EXPECT_EQ(ReadFile("dw_error.err"), "");
    EXPECT_EQ(ReadFile("errlog.err"), "");
}

TEST_F(JournalSyncTest, AFailedRunIsReportedLeavesTheLockAndKeepsItsPosition) {
    Connect();
    ASSERT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    Write("DOCUMENTS", 2, "1");
    const CComBSTR connectString = m_entry->GetConnectString();
    m_entry->SetConnectString(B(kNowhere));
    const int before = m_entry->GetLastJournalID();

    EXPECT_EQ(m_handle->SyncAllConnections(), E_FAIL);
    EXPECT_EQ(LinesWithCode("dw_error.err", 2300), 1);
    EXPECT_EQ(m_entry->GetLastJournalID(), before);
    EXPECT_TRUE(HandedChanges().empty());

    // Another thread can run the entry's journal at once: the lock was left.
    m_entry->SetConnectString(connectString);
    std::promise<HRESULT> result;
    std::thread([&] { result.set_value(m_entry->DBDataSyncAll(m_session.p)); }).detach();
    std::future<HRESULT> done = result.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(done.get(), S_OK);
    ExpectChanges(HandedChanges(), {{"DOCUMENTS", 2, "1"}});
}

TEST_F(JournalSyncTest, AFolderResetIsJournalledUnlessSkippedAndReachesTheOwnSession) {
    Connect();
    ASSERT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    EXPECT_EQ(m_handle->LogResetFolders("DOCUMENTS"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DML_LOG WHERE BASETABLE = 'DOCUMENTS' AND "
                     "ACTION = 'RESETFOLDERS' AND BASE_KEY = ' '"),
              "1");

    struct Case {
        const char* baseTable;
        bool skipJournal;
        const char* journalled; // the rows of the base table in the journal afterwards
    };
    const Case kCases[] = {{"PARTS", false, "1"}, {"O'HARA", false, "1"}, {"SKIPPED", true, "0"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.baseTable);
        const size_t received = HandedChanges().size();
        EXPECT_EQ(m_session->ResetFolder(c.baseTable, c.skipJournal), 0);
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM DML_LOG WHERE BASETABLE = '") +
                         (c.baseTable[1] == '\'' ? "O''HARA" : c.baseTable) + "'"),
                  c.journalled);
        const std::vector<HandedChange> got = HandedChanges();
        ASSERT_EQ(got.size(), received + 1);
        EXPECT_EQ(got.back().baseTable, c.baseTable);
        EXPECT_EQ(got.back().action, 4);
        EXPECT_EQ(got.back().key, "");
    }
}

TEST_F(JournalSyncTest, TheListGivesTheLastFailureOfItsEntries) {
    Connect();
    ASSERT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    Write("DOCUMENTS", 2, "1");
    CConnectionList& list = m_session->GetConnectionHandles();
    // A second entry on a database that cannot be opened, with the journal's objects flagged.
    CVantrelConnection second(m_session.p, 0);
    ASSERT_TRUE(second.Reconnect());
    auto broken = CConnectionFactory::GetInstance().CreateConnection(m_session.p, kNowhere);
    ASSERT_NE(broken, nullptr);
    broken->SetConnectString(B(kNowhere));
    broken->CheckSystemObjects(m_session.p, second.GetADOConnection());
    ASSERT_TRUE(list.AddConnection(std::move(broken), "srv.broken"));

    EXPECT_EQ(list.DBDataSyncAll(m_session.p), E_FAIL);
    // The first entry's run stands.
    ExpectChanges(HandedChanges(), {{"DOCUMENTS", 2, "1"}});

    // A handle without a session has no entry either.
    CVantrelConnection noSession(nullptr, 0);
    EXPECT_EQ(noSession.SyncAllConnections(), E_FAIL);
    EXPECT_EQ(noSession.LogResetFolders("DOCUMENTS"), E_FAIL);
}

} // namespace
