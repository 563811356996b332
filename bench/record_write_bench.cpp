// Record updates through the full write path beside the same work written by hand against the
// raw sqlite3 API, on one database file in the same run. The full path: a record buffer's
// Update (statement generation with the check of the values as read, staging in DML_TEMP,
// qel_dml_exec running the statement and writing the journal row). By hand: the staging insert,
// the update, the journal insert and the staging delete in one transaction per record. For
// information, a bare UPDATE per record. Each runs 10,000 single-record updates; the ratios are
// printed at the end. The count of records may be set by VANTREL_BENCH_RECORDS (for a quick run).
#include "base/ini_file.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "platform/dbserver/database_setup.h"
#include "session/kernel_rights.h"
#include "session/vantrel_user.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Records updated by each benchmark: VANTREL_BENCH_RECORDS when it is a positive number, else
// 10,000.
int RecordCount() {
    static const int count = [] {
        const char* given = std::getenv("VANTREL_BENCH_RECORDS");
        const int n = given ? std::atoi(given) : 0;
        return n > 0 ? n : 10000;
    }();
    return count;
}
constexpr int kSpid = 999;

// One database for the whole run: DOCS for the full path, RAW_DOCS with the same rows for the
// raw API.
struct Database {
    std::filesystem::path folder;
    platform::dbserver::DatabaseSetupResult setup;

    Database() {
        char pattern[] = "/tmp/vantrel-bench-XXXXXX";
        folder = mkdtemp(pattern);
        platform::dbserver::DatabaseSetup request;
        request.folder = folder.string();
        setup = platform::dbserver::CreateDatabase(request);
        setenv("VANTREL_KEYFILE", setup.key_file.c_str(), 1);
        sqlite3* db = OpenRaw();
        for (const char* table : {"DOCS", "RAW_DOCS"}) {
            const std::string create = std::string("CREATE TABLE ") + table +
                                       " (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME "
                                       "VARCHAR(40) COLLATE NOCASE, N INT);"
                                       "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM k WHERE i < " +
                                       std::to_string(RecordCount()) + ") INSERT INTO " + table +
                                       " SELECT i, 'name ' || i, i FROM k;";
            sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }
    ~Database() { std::filesystem::remove_all(folder); }

    // A raw connection with the library's defaults, as the server's connections have them (the
    // file is in WAL mode).
    sqlite3* OpenRaw() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(setup.database_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        return db;
    }
};

Database& TheDatabase() {
    static Database database;
    return database;
}

// Seconds of each benchmark's timed loop.
std::map<std::string, double>& Durations() {
    static std::map<std::string, double> durations;
    return durations;
}

using Clock = std::chrono::steady_clock;

void Note(const char* name, Clock::time_point start) {
    Durations()[name] = std::chrono::duration<double>(Clock::now() - start).count();
}

void FullPath(benchmark::State& state) {
    const Database& database = TheDatabase();
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetIniFile(std::make_unique<IniFile>(database.setup.ini_file.c_str(), 1));
    session->GetDatabaseAccessItem().SetIniFile(session->GetIniFile());
    CConnectionList& connections = session->GetConnectionHandles();
    connections.AddConnection(CConnectionFactory::GetInstance().CreateConnection(
                                  session.p, database::kDefaultConnectionName),
                              database::kDefaultConnectionName);
    CConnectionBase* entry = connections.GetConnectionById(0);
    entry->ReadConnectString(session.p);
    entry->ReadDBUserFromIni(session.p);
    CVantrelConnection handle(session.p, database::kDefaultConnectionName);
    if (!handle.Reconnect())
        return state.SkipWithError("no connection");
    entry->CheckSystemObjects(session.p, handle.GetADOConnection());
    const KernelRights rights(session->GetKernelRightsCounter());
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(u"DOCS", session.p));

    // The records as the folder reads them, before the clock runs.
    std::vector<CComPtr<CRecordBuffer>> records;
    for (int i = 1; i <= RecordCount(); ++i) {
        CRecordBuffer* made = nullptr;
        CRecordBuffer::CreateInstance(&made);
        CComPtr<CRecordBuffer> record(made); // made with count 0
        _RecordsetPtr rows = handle.GetADOConnection()->Execute(
            CComBSTR(std::string_view("SELECT * FROM DOCS WHERE QELKEY=" + std::to_string(i))),
            nullptr, adCmdText);
        record->SetFolderAndInit(folder, rows, true);
        record->SetStored();
        records.push_back(record);
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < RecordCount(); ++i) {
            const std::u16string name = u"changed " + std::u16string(1, u'a' + i % 26);
            records[i]->SetValue(CComVariant(u"NAME"), CComVariant(name.c_str()));
            if (records[i]->Update() != 0)
                return state.SkipWithError("update failed");
        }
        Note("full", start);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

struct RawStatements {
    sqlite3* db;
    std::vector<sqlite3_stmt*> statements;

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        statements.push_back(stmt);
        return stmt;
    }
    ~RawStatements() {
        for (sqlite3_stmt* stmt : statements)
            sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
};

bool Step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

void Text(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void HandWritten(benchmark::State& state) {
    RawStatements raw{TheDatabase().OpenRaw(), {}};
    sqlite3_stmt* stage =
        raw.Prepare("INSERT INTO DML_TEMP VALUES (?, ?, 'UPDATE', 'RAW_DOCS', ?)");
    sqlite3_stmt* update =
        raw.Prepare("UPDATE RAW_DOCS SET NAME = ? WHERE NAME = ? AND QELKEY = ?");
    sqlite3_stmt* journal = raw.Prepare(
        "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES ('RAW_DOCS', 'UPDATE', ?)");
    sqlite3_stmt* unstage = raw.Prepare("DELETE FROM DML_TEMP WHERE SPID = ?");
    sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = raw.Prepare("COMMIT");
    std::printf("raw connection: PRAGMA synchronous = %d (library default, as the server's)\n",
                [&] {
                    sqlite3_stmt* pragma = raw.Prepare("PRAGMA synchronous");
                    sqlite3_step(pragma);
                    return sqlite3_column_int(pragma, 0);
                }());
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 1; i <= RecordCount(); ++i) {
            const std::string key = "QELKEY=" + std::to_string(i) + ".00000";
            const std::string name = "changed " + std::string(1, 'a' + (i - 1) % 26);
            const std::string old = "name " + std::to_string(i);
            Step(begin);
            Text(stage, 1,
                 "UPDATE RAW_DOCS SET NAME='" + name + "' WHERE  NAME='" + old + "' AND " + key +
                     ";");
            sqlite3_bind_int(stage, 2, kSpid);
            Text(stage, 3, key);
            Step(stage);
            Text(update, 1, name);
            Text(update, 2, old);
            sqlite3_bind_int(update, 3, i);
            Step(update);
            if (sqlite3_changes(raw.db) != 1)
                return state.SkipWithError("update failed");
            Text(journal, 1, key);
            Step(journal);
            sqlite3_bind_int(unstage, 1, kSpid);
            Step(unstage);
            if (!Step(commit))
                return state.SkipWithError("commit failed");
        }
        Note("hand-written", start);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

void BareUpdate(benchmark::State& state) {
    RawStatements raw{TheDatabase().OpenRaw(), {}};
    sqlite3_stmt* update = raw.Prepare("UPDATE RAW_DOCS SET NAME = ? WHERE QELKEY = ?");
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 1; i <= RecordCount(); ++i) {
            Text(update, 1, "bare " + std::to_string(i));
            sqlite3_bind_int(update, 2, i);
            if (!Step(update))
                return state.SkipWithError("update failed");
        }
        Note("bare", start);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

BENCHMARK(FullPath)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HandWritten)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BareUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::map<std::string, double>& d = Durations();
    if (d.count("full") && d.count("hand-written") && d.count("bare")) {
        std::printf("\n%d single-record updates: full path %.3f s, hand-written %.3f s, bare "
                    "UPDATE %.3f s\n",
                    RecordCount(), d.at("full"), d.at("hand-written"), d.at("bare"));
        std::printf("full path / hand-written = %.2f (goal <= 1.5)\n",
                    d.at("full") / d.at("hand-written"));
        std::printf("full path / bare UPDATE  = %.2f\n", d.at("full") / d.at("bare"));
    }
    return 0;
}
