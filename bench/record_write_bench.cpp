// Record updates by the logged-in demo user through the full write path beside the same work
// written by hand against the raw sqlite3 API, on one database file in the same run. The full
// path: a record buffer's SetValue and Update, each asking the record's rights (the rights word
// is computed once per record), then the statement generation with the check of the values as
// read, staging in DML_TEMP, qel_dml_exec running the statement and writing the journal row, and
// the event-log row of the update; measured again on a database whose configuration switches the
// event log off ("LogEvents" with "Default" false), which leaves the record write itself. By
// hand: the staging insert, the update, the journal insert and the staging delete in one
// transaction per record; beside the logged full path, also what the event log writes for each
// update: a new key in a transaction of its own, the log row with its staging and journal rows in
// another, and the log row read back. For information, the log-off update by hand in the units the
// server runs it in (what is left of the full path beyond it is the library's own cost), and a
// bare UPDATE per record. Each runs 10,000 single-record updates, first with the library's default
// synchronous setting, then with every connection of the process at "PRAGMA synchronous = OFF"
// (each pass on a database of its own, so every connection of the pass is opened with its
// setting), which leaves the cost of the library and SQLite without the disk's sync. The wall and
// CPU ratios are printed at the end. The count of records may be set by VANTREL_BENCH_RECORDS (for
// a quick run).
#include "bench/bench_support.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "session/vantrel_user.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Records updated by each benchmark: VANTREL_BENCH_RECORDS when it is a positive number, else
// 10,000.
int RecordCount() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_RECORDS", 10000);
    return count;
}
constexpr int kSpid = 999;

// Set for the pass without sync: every SQLite connection opened from then on, the library's and
// the raw ones, runs with "PRAGMA synchronous = OFF".
bool g_sync_off = false;

int SyncSetting(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    if (g_sync_off)
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// The configuration component "LogEvents" with "Default" false in the global profile below
// "QEL:vuv": no event is written to the event log. Keys are drawn from the key table QELKEY.
constexpr const char* kLogEventsOff =
    "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) "
    "SELECT k.QELKEY + 1, 2, 'C', 'LogEvents', NULL, (SELECT QELKEY FROM CONFIGURATION2 "
    "WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv') FROM QELKEY k;"
    "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) "
    "SELECT k.QELKEY + 2, 2, 'A', 'Default', 'false', k.QELKEY + 1 FROM QELKEY k;"
    "UPDATE QELKEY SET QELKEY = QELKEY + 2;";

// One database for each pass and event-log setting: DOCS for the full path, RAW_DOCS and RAW_DOCS_2
// with the same rows for the raw API (the floor, and a variant of it for information). Without
// logEvents the configuration switches the event log off, so that an update writes no event-log
// row.
struct Database : bench::TempDatabase {
    explicit Database(bool logEvents) : TempDatabase(bench::WithDemoUser()) {
        if (!logEvents)
            Exec(kLogEventsOff);
        for (const char* table : {"DOCS", "RAW_DOCS", "RAW_DOCS_2"}) {
            const std::string create = std::string("CREATE TABLE ") + table +
                                       " (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME "
                                       "VARCHAR(40) COLLATE NOCASE, N INT);"
                                       "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM k WHERE i < " +
                                       std::to_string(RecordCount()) + ") INSERT INTO " + table +
                                       " SELECT i, 'name ' || i, i FROM k;";
            Exec(create);
        }
    }
};

// The database of the pass that runs, with or without the event log; each is made at its first
// use, so that its connections are opened with the pass's setting.
Database& TheDatabase(bool logEvents = true) {
    if (!g_sync_off) {
        if (logEvents) {
            static Database synced(true);
            return synced;
        }
        static Database syncedQuiet(false);
        return syncedQuiet;
    }
    if (logEvents) {
        static Database unsynced(true);
        return unsynced;
    }
    static Database unsyncedQuiet(false);
    return unsyncedQuiet;
}

// The name of a benchmark's result in its pass.
std::string Named(const char* name) {
    return std::string(name) + (g_sync_off ? " (sync off)" : "");
}

using Clock = std::chrono::steady_clock;

// The clocks of a timed loop, from its start.
struct Timer {
    Clock::time_point wall = Clock::now();
    double cpu = bench::CpuSeconds();
};

void Note(const char* name, const Timer& start) {
    bench::Durations()[Named(name)] = {
        std::chrono::duration<double>(Clock::now() - start.wall).count(),
        bench::CpuSeconds() - start.cpu};
}

// The full path with the event log as the configuration leaves it (every event written), or
// switched off by the configuration.
void FullPath(benchmark::State& state, bool logEvents) {
    const Database& database = TheDatabase(logEvents);
    const CComPtr<CVANTRELUser> session = bench::LoggedInDemoSession(database.setup);
    if (session == nullptr)
        return state.SkipWithError("the demo user cannot log in");
    CVantrelConnection handle(session.p, database::kDefaultConnectionName);
    if (!handle.Reconnect())
        return state.SkipWithError("no connection");
    session->GetConnectionHandles().GetConnectionById(0)->CheckSystemObjects(
        session.p, handle.GetADOConnection());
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
        const Timer start;
        for (int i = 0; i < RecordCount(); ++i) {
            const std::u16string name = u"changed " + std::u16string(1, u'a' + i % 26);
            if (records[i]->SetValue(CComVariant(u"NAME"), CComVariant(name.c_str())) != S_OK ||
                records[i]->Update() != 0)
                return state.SkipWithError("update failed");
        }
        Note(logEvents ? "full" : "full, log off", start);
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

// Binds what stages a statement text for its key, journals the key and unstages it again.
void BindStaging(sqlite3_stmt* stage, sqlite3_stmt* journal, sqlite3_stmt* unstage,
                 const std::string& statement, const std::string& keyWhere) {
    Text(stage, 1, statement);
    sqlite3_bind_int(stage, 2, kSpid);
    Text(stage, 3, keyWhere);
    Text(journal, 1, keyWhere);
    sqlite3_bind_int(unstage, 1, kSpid);
}

// The i-th update by hand of a table: the key condition, the new and the old name, and the text
// the database layer stages for it.
struct HandUpdate {
    int i;
    std::string key = "QELKEY=" + std::to_string(i) + ".00000";
    std::string name = "changed " + std::string(1, 'a' + (i - 1) % 26);
    std::string old = "name " + std::to_string(i);
    std::string statement;

    HandUpdate(const std::string& table, int record)
        : i(record), statement("UPDATE " + table + " SET NAME='" + name + "' WHERE  NAME='" + old +
                               "' AND " + key + ";") {}

    // Binds the staging statements and the update ("SET NAME = ? WHERE NAME = ? AND QELKEY = ?").
    void Bind(sqlite3_stmt* stage, sqlite3_stmt* journal, sqlite3_stmt* unstage,
              sqlite3_stmt* update) const {
        BindStaging(stage, journal, unstage, statement, key);
        Text(update, 1, name);
        Text(update, 2, old);
        sqlite3_bind_int(update, 3, i);
    }
};

// What the event log writes for one update, by hand: the new key in a transaction of its own,
// then the log row staged, inserted, journalled and unstaged in another, and the row read back.
struct LogRowStatements {
    sqlite3_stmt* begin;
    sqlite3_stmt* commit;
    sqlite3_stmt* unstage;
    sqlite3_stmt* newKey;
    sqlite3_stmt* stage;
    sqlite3_stmt* insert;
    sqlite3_stmt* journal;
    sqlite3_stmt* readBack;

    explicit LogRowStatements(RawStatements& raw)
        : begin(raw.Prepare("BEGIN IMMEDIATE")), commit(raw.Prepare("COMMIT")),
          unstage(raw.Prepare("DELETE FROM DML_TEMP WHERE SPID = ?")),
          newKey(raw.Prepare("UPDATE QELKEY SET QELKEY = QELKEY + 1 RETURNING QELKEY")),
          stage(raw.Prepare("INSERT INTO DML_TEMP VALUES (?, ?, 'INSERT', 'VTL_LOG', ?)")),
          insert(raw.Prepare("INSERT INTO VTL_LOG (QELKEY, LOG_DATA, LOG_USERGROUP, LOG_USERNAME, "
                             "LOG_COMPUTERID, LOG_SOURCE) VALUES (?, ?, 'DEMO', 'demo', 'host', "
                             "'VTL_DB_UPDATE')")),
          journal(raw.Prepare(
              "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES ('VTL_LOG', 'INSERT', ?)")),
          readBack(raw.Prepare("SELECT * FROM VTL_LOG WHERE QELKEY = ?")) {}

    // False when a step fails.
    bool Write(const std::string& logged) {
        if (!Step(begin) || sqlite3_step(newKey) != SQLITE_ROW)
            return false;
        const sqlite3_int64 key = sqlite3_column_int64(newKey, 0);
        sqlite3_reset(newKey);
        if (!Step(commit))
            return false;
        const std::string keyWhere = "QELKEY=" + std::to_string(key) + ".00000";
        BindStaging(
            stage, journal, unstage,
            "INSERT INTO VTL_LOG (QELKEY,LOG_DATA,LOG_USERGROUP,LOG_USERNAME,LOG_COMPUTERID,"
            "LOG_SOURCE) VALUES  (" +
                std::to_string(key) + ".00000,'" + logged +
                "','DEMO','demo','host','VTL_DB_UPDATE');",
            keyWhere);
        sqlite3_bind_int64(insert, 1, key);
        Text(insert, 2, logged);
        if (!Step(begin) || !Step(stage) || !Step(insert) || !Step(journal) || !Step(unstage) ||
            !Step(commit))
            return false;
        sqlite3_bind_int64(readBack, 1, key);
        const bool read = sqlite3_step(readBack) == SQLITE_ROW;
        sqlite3_reset(readBack);
        return read;
    }
};

// Where the updates by hand write their log rows.
enum class LogRows { None, SameConnection, SecondConnection };

// The updates by hand, each followed by its log row when logged, on the database of that
// configuration: on the update's connection (the floor), or on a second connection opened beside
// it, as the database layer writes the event-log row while the record's connection stays open
// (for information: with SQLite each connection's commit makes the other read its pages anew).
// The floor updates RAW_DOCS, the variant RAW_DOCS_2, which no other pass changes.
void HandWritten(benchmark::State& state, LogRows rows) {
    const bool logged = rows != LogRows::None;
    const std::string table = rows == LogRows::SecondConnection ? "RAW_DOCS_2" : "RAW_DOCS";
    RawStatements raw{TheDatabase(logged).OpenRaw(), {}};
    RawStatements second{
        rows == LogRows::SecondConnection ? TheDatabase(logged).OpenRaw() : nullptr, {}};
    sqlite3_stmt* stage =
        raw.Prepare(("INSERT INTO DML_TEMP VALUES (?, ?, 'UPDATE', '" + table + "', ?)").c_str());
    sqlite3_stmt* update =
        raw.Prepare(("UPDATE " + table + " SET NAME = ? WHERE NAME = ? AND QELKEY = ?").c_str());
    const std::string journalText =
        "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES ('" + table + "', 'UPDATE', ?)";
    sqlite3_stmt* journal = raw.Prepare(journalText.c_str());
    sqlite3_stmt* unstage = raw.Prepare("DELETE FROM DML_TEMP WHERE SPID = ?");
    sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = raw.Prepare("COMMIT");
    LogRowStatements log(second.db ? second : raw);
    if (!logged)
        std::printf(
            "raw connection: PRAGMA synchronous = %d (as the server's connections have it)\n", [&] {
                sqlite3_stmt* pragma = raw.Prepare("PRAGMA synchronous");
                sqlite3_step(pragma);
                return sqlite3_column_int(pragma, 0);
            }());
    for (auto _ : state) {
        const Timer start;
        for (int i = 1; i <= RecordCount(); ++i) {
            const HandUpdate record(table, i);
            record.Bind(stage, journal, unstage, update);
            if (!Step(begin) || !Step(stage) || !Step(update) || sqlite3_changes(raw.db) != 1 ||
                !Step(journal) || !Step(unstage) || !Step(commit))
                return state.SkipWithError("update failed");
            if (logged && !log.Write(record.statement))
                return state.SkipWithError("log row failed");
        }
        Note(rows == LogRows::None             ? "hand-written"
             : rows == LogRows::SameConnection ? "hand-written, logged"
                                               : "hand-written, logged on a second connection",
             start);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

// The same update by hand in the units the server runs the database layer's statements in, with
// the checks it must make: the stored-login check of the pooled connection's reopen, the purge and
// the staging insert in the connection's own staging table, the procedure's declaration read, then
// the procedure's transaction (the staged rows read, the update, the journal row, the unstaging)
// and the emptying of the staging table when the connection is given back. Each runs on its own
// prepared statement; what the library adds on top is its own cost.
void ServerUnits(benchmark::State& state) {
    RawStatements raw{TheDatabase(false).OpenRaw(), {}};
    sqlite3_exec(raw.db, "CREATE TEMP TABLE DML_TEMP AS SELECT * FROM main.DML_TEMP WHERE 0",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* login = raw.Prepare(
        "SELECT name, salt, iterations, hash FROM server_logins WHERE name = 'vantrel'");
    sqlite3_stmt* stage =
        raw.Prepare("INSERT INTO temp.DML_TEMP VALUES (?, ?, 'UPDATE', 'RAW_DOCS_2', ?)");
    sqlite3_stmt* declaration = raw.Prepare(
        "SELECT p.name, a.name, a.ado_type, a.direction, a.size, a.precision, a.scale, "
        "a.optional FROM server_procedures p LEFT JOIN server_procedure_parameters a ON "
        "a.procedure_name = p.name WHERE p.name = 'qel_dml_exec' ORDER BY a.ordinal");
    sqlite3_stmt* staged = raw.Prepare("SELECT SQL_STATEMENT, ACTION, BASETABLE, BASE_KEY FROM "
                                       "temp.DML_TEMP WHERE SPID = ? ORDER BY rowid");
    sqlite3_stmt* update =
        raw.Prepare("UPDATE RAW_DOCS_2 SET NAME = ? WHERE NAME = ? AND QELKEY = ?");
    sqlite3_stmt* journal = raw.Prepare(
        "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES ('RAW_DOCS_2', 'UPDATE', ?)");
    // The purge before the staging and the unstaging in the procedure: one statement of the server.
    sqlite3_stmt* unstage = raw.Prepare("DELETE FROM temp.DML_TEMP WHERE SPID = ?");
    sqlite3_stmt* empty = raw.Prepare("DELETE FROM temp.DML_TEMP");
    sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = raw.Prepare("COMMIT");
    // Steps a query through its rows; false when it gives none.
    const auto rows = [](sqlite3_stmt* stmt) {
        int count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++count;
        return sqlite3_reset(stmt) == SQLITE_OK && count > 0;
    };
    for (auto _ : state) {
        const Timer start;
        for (int i = 1; i <= RecordCount(); ++i) {
            HandUpdate("RAW_DOCS_2", i).Bind(stage, journal, unstage, update);
            sqlite3_bind_int(staged, 1, kSpid);
            if (!rows(login) || !Step(unstage) || !Step(stage) || !rows(declaration) ||
                !Step(begin) || !rows(staged) || !Step(update) || sqlite3_changes(raw.db) != 1 ||
                !Step(journal) || !Step(unstage) || !Step(commit) || !Step(empty))
                return state.SkipWithError("update failed");
        }
        Note("server units", start);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

void BareUpdate(benchmark::State& state) {
    RawStatements raw{TheDatabase().OpenRaw(), {}};
    sqlite3_stmt* update = raw.Prepare("UPDATE RAW_DOCS SET NAME = ? WHERE QELKEY = ?");
    for (auto _ : state) {
        const Timer start;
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

// Registers one pass: its sync setting for the connections opened from then on, then each
// benchmark, run once, in this order.
void RegisterPass(const char* name, bool syncOff) {
    benchmark::RegisterBenchmark(name, [syncOff](benchmark::State& state) {
        g_sync_off = syncOff;
        for (auto _ : state) {
        }
    })->Iterations(1);
    const auto once = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Iterations(1)->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark("FullPath/logged", FullPath, true));
    once(benchmark::RegisterBenchmark("FullPath/log_off", FullPath, false));
    once(benchmark::RegisterBenchmark("HandWritten/logged", HandWritten, LogRows::SameConnection));
    once(benchmark::RegisterBenchmark("HandWritten/logged_second_connection", HandWritten,
                                      LogRows::SecondConnection));
    once(benchmark::RegisterBenchmark("HandWritten/log_off", HandWritten, LogRows::None));
    once(benchmark::RegisterBenchmark("ServerUnits", ServerUnits));
    once(benchmark::RegisterBenchmark("BareUpdate", BareUpdate));
}

// The ratios of one pass (pass: "" or " (sync off)").
void PrintPass(const std::string& pass) {
    const std::map<std::string, bench::Duration>& d = bench::Durations();
    const std::string full = "full" + pass, quiet = "full, log off" + pass,
                      handLogged = "hand-written, logged" + pass, hand = "hand-written" + pass,
                      handSecond = "hand-written, logged on a second connection" + pass,
                      units = "server units" + pass, bare = "bare" + pass;
    for (const std::string& name : {full, quiet, handLogged, hand, handSecond, units, bare})
        if (!d.count(name))
            return;
    const bench::Duration f = d.at(full), q = d.at(quiet), hl = d.at(handLogged), h = d.at(hand),
                          hs = d.at(handSecond), u = d.at(units), b = d.at(bare);
    std::printf("\n%d single-record updates%s: full path %.3f s (CPU %.3f s), hand-written with "
                "the log rows %.3f s (CPU %.3f s); with the event log off %.3f s (CPU %.3f s), "
                "hand-written %.3f s (CPU %.3f s); bare UPDATE %.3f s (CPU %.3f s)\n",
                RecordCount(), pass.c_str(), f.wall, f.cpu, hl.wall, hl.cpu, q.wall, q.cpu, h.wall,
                h.cpu, b.wall, b.cpu);
    std::printf(
        "full path / hand-written with the log rows%s = %.2f wall, %.2f CPU (goal <= 1.5)\n",
        pass.c_str(), f.wall / hl.wall, f.cpu / hl.cpu);
    std::printf("full path, event log off / hand-written%s = %.2f wall, %.2f CPU (goal <= 1.5)\n",
                pass.c_str(), q.wall / h.wall, q.cpu / h.cpu);
    std::printf("full path, event log off / bare UPDATE%s  = %.2f wall, %.2f CPU\n", pass.c_str(),
                q.wall / b.wall, q.cpu / b.cpu);
    std::printf(
        "hand-written with the log rows on a second connection%s: %.3f s (CPU %.3f s), %.2f "
        "wall, %.2f CPU of hand-written with the log rows; full path / it = %.2f wall, "
        "%.2f CPU\n",
        pass.c_str(), hs.wall, hs.cpu, hs.wall / hl.wall, hs.cpu / hl.cpu, f.wall / hs.wall,
        f.cpu / hs.cpu);
    std::printf("hand-written in the server's units%s: %.3f s (CPU %.3f s), %.2f wall, %.2f CPU "
                "of hand-written; full path, event log off / server's units = %.2f wall, %.2f "
                "CPU\n",
                pass.c_str(), u.wall, u.cpu, u.wall / h.wall, u.cpu / h.cpu, q.wall / u.wall,
                q.cpu / u.cpu);
}

} // namespace

int main(int argc, char** argv) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(SyncSetting));
    // As the library opens its connections, then without sync.
    RegisterPass("SyncOn", false);
    RegisterPass("SyncOff", true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintPass("");
    PrintPass(" (sync off)");
    return 0;
}
