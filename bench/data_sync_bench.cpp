// Data-change propagation with many open folders beside the same work with only the folder that
// reads the changed table, on one database file in the same run. Set-up A: a session with 50 open
// folders, one of them on DOCS (with a cached record, so that it takes every change); set-up B: a
// session with only that folder. Each measures 1,000 notifications of DOCS with distinct keys
// through the session's DBDataSync, and a journal run of 1,000 DML_LOG rows of DOCS through the
// connection's DBDataSyncAll (run again until it has read every row), each until every
// data-sync task is queued. The wall and CPU ratios A/B are printed at the end. The count may be
// set by VANTREL_BENCH_CHANGES (for a quick run).
#include "base/kernel_rights.h"
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "database/connection_base.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "jobs/interval_task_list.h"
#include "session/vantrel_user.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

int ChangeCount() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_CHANGES", 1000);
    return count;
}
constexpr int kOpenFolders = 50;

// DOCS with one row, the 49 other tables of set-up A, and the journal rows of DOCS, which both
// set-ups read from the same start.
struct Database : bench::TempDatabase {
    // The journal ids before the first and of the last row of DOCS.
    int journalStart = 0;
    int journalEnd = 0;

    Database() {
        std::string sql = "CREATE TABLE DOCS (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME "
                          "VARCHAR(40)); INSERT INTO DOCS VALUES (1, 'one');";
        for (int i = 1; i < kOpenFolders; ++i)
            sql += "CREATE TABLE OTHER" + std::to_string(i) +
                   " (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME VARCHAR(40));";
        sql += "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
               std::to_string(ChangeCount()) +
               ") INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY, CREATE_DATE) SELECT 'DOCS', "
               "'UPDATE', 'QELKEY=' || i, '2026-01-01 00:00:00' FROM k;";
        Exec(sql);
        sqlite3* raw = OpenRaw();
        sqlite3_stmt* ids = nullptr;
        sqlite3_prepare_v2(raw, "SELECT MIN(ID) - 1, MAX(ID) FROM DML_LOG WHERE BASETABLE = 'DOCS'",
                           -1, &ids, nullptr);
        if (sqlite3_step(ids) == SQLITE_ROW) {
            journalStart = sqlite3_column_int(ids, 0);
            journalEnd = sqlite3_column_int(ids, 1);
        }
        sqlite3_finalize(ids);
        sqlite3_close(raw);
    }
};

Database& TheDatabase() {
    static Database database;
    return database;
}

// A session on the database with its folders open: DOCS, with its record cached, and with
// manyFolders the other 49; its journal entry checked and standing before the rows of DOCS.
struct Setup {
    CComPtr<CVANTRELUser> session;
    CConnectionBase* entry = nullptr;
    std::string error;

    explicit Setup(bool manyFolders) {
        const Database& database = TheDatabase();
        session = bench::NewDefaultSession(database.setup);
        CVantrelConnection handle(session.p, database::kDefaultConnectionName);
        if (!handle.Reconnect()) {
            error = "no connection";
            return;
        }
        entry = session->GetConnectionHandles().GetConnectionById(0);
        entry->CheckSystemObjects(session.p, handle.GetADOConnection());
        CVantrelFolder* docs = session->GetFolderByName("DOCS");
        const KernelRights rights(session->GetKernelRightsCounter());
        CComPtr<IRecordBuffer> probe;
        LONG id = 0;
        CComPtr<IRecordBuffer> cached;
        if (docs == nullptr || docs->CreateBuffer(&probe) != S_OK ||
            probe->SetValue(CComVariant(u"QELKEY"), CComVariant(1.0)) != S_OK ||
            docs->buildRecID(probe, &id) != S_OK || docs->GetRecordAtRecId(id, &cached) != S_OK) {
            error = "the folder on DOCS cannot read its record";
            return;
        }
        for (int i = 1; manyFolders && i < kOpenFolders; ++i) {
            if (session->GetFolderByName("OTHER" + std::to_string(i)) == nullptr) {
                error = "a folder cannot be opened";
                return;
            }
        }
    }
};

// Checks that every change became one task and drops the tasks.
bool EveryTaskQueued(CVANTRELUser& session, bool priority) {
    CIntervalTaskList& list = session.GetIntervalTaskList();
    const int queued = priority ? list.GetPriorityTaskCount() : list.GetNormalTaskCount();
    list.DeleteAllTasks();
    return queued == ChangeCount();
}

void Notifications(benchmark::State& state, bool manyFolders) {
    Setup setup(manyFolders);
    if (!setup.error.empty())
        return state.SkipWithError(setup.error.c_str());
    std::vector<std::string> keys;
    for (int i = 1; i <= ChangeCount(); ++i)
        keys.push_back("QELKEY=" + std::to_string(i));
    for (auto _ : state) {
        setup.session->ClearSyncedBaseTables();
        for (const std::string& key : keys)
            setup.session->DBDataSync("DOCS", 3, key, true, "");
        state.PauseTiming();
        const bool queued = EveryTaskQueued(*setup.session, true);
        state.ResumeTiming();
        if (!queued)
            return state.SkipWithError("a change was lost");
    }
    state.SetItemsProcessed(state.iterations() * ChangeCount());
}

void JournalRun(benchmark::State& state, bool manyFolders) {
    Setup setup(manyFolders);
    if (!setup.error.empty())
        return state.SkipWithError(setup.error.c_str());
    const Database& database = TheDatabase();
    for (auto _ : state) {
        setup.entry->SetLastJournalID(database.journalStart);
        // A run stops at its time budget; the next goes on after the last row it handled.
        for (int run = 0; run < 100 && setup.entry->GetLastJournalID() < database.journalEnd; ++run)
            if (setup.entry->DBDataSyncAll(setup.session.p) != S_OK)
                return state.SkipWithError("the journal run failed");
        state.PauseTiming();
        const bool queued = EveryTaskQueued(*setup.session, false);
        state.ResumeTiming();
        if (!queued)
            return state.SkipWithError("a journal row was lost");
    }
    state.SetItemsProcessed(state.iterations() * ChangeCount());
}

void NotificationsA(benchmark::State& state) {
    Notifications(state, true);
}
void NotificationsB(benchmark::State& state) {
    Notifications(state, false);
}
void JournalA(benchmark::State& state) {
    JournalRun(state, true);
}
void JournalB(benchmark::State& state) {
    JournalRun(state, false);
}

BENCHMARK(NotificationsA)->Name("calls, 50 folders")->Unit(benchmark::kMillisecond);
BENCHMARK(NotificationsB)->Name("calls, 1 folder")->Unit(benchmark::kMillisecond);
BENCHMARK(JournalA)->Name("journal, 50 folders")->Unit(benchmark::kMillisecond);
BENCHMARK(JournalB)->Name("journal, 1 folder")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"calls, 50 folders", "calls, 1 folder", 2.0},
                                 {"journal, 50 folders", "journal, 1 folder", 1.5}});
}
