// New counter keys through a folder's GetNewKey (the argument scan, the call of the counter
// procedure through the ADO layer, the procedure's catalogue lookups, its view probe and its
// record of the counter, the cache switched off by NoClientKeyGenCache=1) beside a floor on the
// same database file with the same journal mode and synchronous setting: raw sqlite3 doing per
// key what the procedure must, inside BEGIN IMMEDIATE ... COMMIT (read the group's row of
// KEYGEN_ISSUED, probe the table for the candidate by its indexed field, write the group's row).
// Each is run by one process and by two processes drawing from one counter at once; every
// process sets up before the clock starts. The run fails when any two keys of a run are equal.
// Wall and CPU ratios are printed at the end; VANTREL_BENCH_KEYS sets the keys per process
// (default 2,000).
#include "bench/bench_support.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int KeysPerProcess() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_KEYS", 2000);
    return count;
}

// The database of the run: BENCH_DOC with 10,000 rows and an index on IDENT.
struct Database : bench::TempDatabase {
    Database() {
        Exec("CREATE TABLE BENCH_DOC (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, IDENT "
             "VARCHAR(20) COLLATE NOCASE);"
             "CREATE INDEX BENCH_DOC_IDENT ON BENCH_DOC (IDENT);"
             "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < "
             "10000) INSERT INTO BENCH_DOC SELECT i, printf('Q-%07d', i) FROM k;");
    }

    // A raw connection that waits for the other process's writes, as the server's connections
    // are opened (the file is in WAL mode).
    sqlite3* OpenWaiting() const {
        sqlite3* db = OpenRaw();
        sqlite3_busy_timeout(db, 30000);
        return db;
    }
};

Database& TheDatabase() {
    static Database database;
    return database;
}

// What one drawing process reports: its CPU seconds while drawing, and its keys.
struct Drawn {
    double cpu = 0;
    std::vector<std::string> keys;
};

// Sets up for drawing (unclocked) and returns the drawing of one key ("" on failure).
using Drawer = std::function<std::function<std::string()>()>;

// The child's part: set up, tell the parent, wait for the start, draw, report.
[[noreturn]] void DrawInChild(const Drawer& drawer, int ready, int go, int report) {
    const std::function<std::string()> draw = drawer();
    char byte = 1;
    if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1)
        _exit(2);
    const double start = bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    std::string keys;
    for (int i = 0; i < KeysPerProcess(); ++i)
        keys += draw() + "\n";
    const double cpu = bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
    const std::string text = std::to_string(cpu) + "\n" + keys;
    _exit(write(report, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
}

// Runs the drawing in n processes at once: the wall seconds from the start to the last key,
// the processes' reports; false when a process failed.
bool DrawInProcesses(int n, const Drawer& drawer, double& wall, std::vector<Drawn>& drawn) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0)
        return false;
    std::vector<pid_t> children;
    std::vector<int> reports;
    for (int p = 0; p < n; ++p) {
        int report[2];
        if (pipe(report) != 0)
            return false;
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            DrawInChild(drawer, ready[1], go[0], report[1]);
        }
        close(report[1]);
        children.push_back(child);
        reports.push_back(report[0]);
    }
    char byte = 0;
    for (int p = 0; p < n; ++p) {
        if (read(ready[0], &byte, 1) != 1)
            return false;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < n; ++p) {
        if (write(go[1], &byte, 1) != 1)
            return false;
    }
    bool ok = true;
    drawn.assign(static_cast<size_t>(n), Drawn());
    for (int p = 0; p < n; ++p) {
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = read(reports[p], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        close(reports[p]);
        int status = 0;
        waitpid(children[p], &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        size_t line = text.find('\n');
        drawn[p].cpu = line == std::string::npos ? 0 : std::atof(text.substr(0, line).c_str());
        for (size_t at = line + 1, end;
             line != std::string::npos && (end = text.find('\n', at)) != std::string::npos;
             at = end + 1)
            drawn[p].keys.push_back(text.substr(at, end - at));
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
    return ok;
}

bool g_failed = false;

void Measure(benchmark::State& state, const std::string& name, const Drawer& drawer) {
    const int processes = static_cast<int>(state.range(0));
    TheDatabase();
    for (auto _ : state) {
        double wall = 0;
        std::vector<Drawn> drawn;
        if (!DrawInProcesses(processes, drawer, wall, drawn)) {
            g_failed = true;
            return state.SkipWithError("a process failed");
        }
        std::set<std::string> unique;
        size_t count = 0;
        double cpu = 0;
        for (const Drawn& process : drawn) {
            cpu += process.cpu;
            count += process.keys.size();
            for (const std::string& key : process.keys) {
                if (key.empty()) {
                    g_failed = true;
                    return state.SkipWithError("a key was not drawn");
                }
                unique.insert(key);
            }
        }
        if (count != static_cast<size_t>(processes * KeysPerProcess()) || unique.size() != count) {
            g_failed = true;
            return state.SkipWithError("two keys are equal");
        }
        state.SetIterationTime(wall);
        const std::string label = name + " x" + std::to_string(processes);
        bench::Duration& best = bench::Durations()[label];
        best = best.wall == 0 ? bench::Duration{wall, cpu}
                              : bench::Duration{std::min(best.wall, wall), std::min(best.cpu, cpu)};
    }
    state.SetItemsProcessed(state.iterations() * processes * KeysPerProcess());
}

// GetNewKey on a folder of a session of its own, as a client process has it.
std::function<std::string()> FolderDrawer() {
    const Database& database = TheDatabase();
    static CComPtr<CVANTRELUser> session; // lives until the process ends
    static CComPtr<CVantrelFolder> folder;
    static std::unique_ptr<CVantrelConnection> handle;
    session = bench::NewDefaultSession(database.setup);
    CConnectionBase* entry = session->GetConnectionHandles().GetConnectionById(0);
    handle = std::make_unique<CVantrelConnection>(session.p, database::kDefaultConnectionName);
    if (!handle->Reconnect())
        return [] { return std::string(); };
    entry->CheckSystemObjects(session.p, handle->GetADOConnection());
    session->GetEnvironment().put("NoClientKeyGenCache=1");
    folder.Attach(CVantrelFolder::CreateFolder(u"BENCH_DOC", session.p));
    const CComBSTR argument(u"IDENT='P-0000000',D0:2:7");
    return [argument] {
        CComBSTR key;
        if (!folder || FAILED(folder->GetNewKey(argument, &key)) || key.m_str == nullptr)
            return std::string();
        return key.ToAnsi();
    };
}

// The floor: the procedure's work by hand on a raw connection.
std::function<std::string()> RawDrawer() {
    static sqlite3* db = TheDatabase().OpenWaiting();
    auto prepare = [](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        return stmt;
    };
    sqlite3_stmt* begin = prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = prepare("COMMIT");
    sqlite3_stmt* last = prepare("SELECT COUNTER_VALUE FROM KEYGEN_ISSUED WHERE VIEW_NAME = ?1 "
                                 "AND KEY_KIND = 'D' AND KEY_GROUP = ?2 AND KEY_VALUE = ?3");
    sqlite3_stmt* probe = prepare("SELECT 1 FROM BENCH_DOC WHERE IDENT = ?1 LIMIT 1");
    sqlite3_stmt* record = prepare(
        "INSERT INTO KEYGEN_ISSUED (VIEW_NAME, KEY_KIND, KEY_GROUP, KEY_VALUE, COUNTER_VALUE) "
        "VALUES (?1, 'D', ?2, ?3, ?4) ON CONFLICT (VIEW_NAME, KEY_KIND, KEY_GROUP, KEY_VALUE) DO "
        "UPDATE SET COUNTER_VALUE = excluded.COUNTER_VALUE");
    auto bindGroup = [](sqlite3_stmt* stmt) {
        sqlite3_bind_text(stmt, 1, "BENCH_DOC", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, "IDENT|raw|2:7", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, "R-", -1, SQLITE_STATIC);
    };
    return [=] {
        auto done = [](sqlite3_stmt* stmt) {
            const int rc = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            return rc == SQLITE_DONE || rc == SQLITE_ROW;
        };
        if (!done(begin))
            return std::string();
        bindGroup(last);
        long long counter = sqlite3_step(last) == SQLITE_ROW ? sqlite3_column_int64(last, 0) : 0;
        sqlite3_reset(last);
        char key[32];
        for (;;) {
            std::snprintf(key, sizeof key, "R-%07lld", ++counter);
            sqlite3_bind_text(probe, 1, key, -1, SQLITE_STATIC);
            const bool taken = sqlite3_step(probe) == SQLITE_ROW;
            sqlite3_reset(probe);
            if (!taken)
                break;
        }
        bindGroup(record);
        sqlite3_bind_int64(record, 4, counter);
        const bool recorded = done(record);
        if (!done(commit) || !recorded)
            return std::string();
        return std::string(key);
    };
}

void GetNewKeyPath(benchmark::State& state) {
    Measure(state, "GetNewKey", FolderDrawer);
}

void RawFloor(benchmark::State& state) {
    Measure(state, "raw sqlite3", RawDrawer);
}

BENCHMARK(GetNewKeyPath)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RawFloor)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRatio(int processes) {
    const std::string suffix = " x" + std::to_string(processes);
    const auto& d = bench::Durations();
    const auto path = d.find("GetNewKey" + suffix);
    const auto floor = d.find("raw sqlite3" + suffix);
    if (path == d.end() || floor == d.end())
        return;
    std::printf("%d process(es), %d keys each: GetNewKey %.3f s (CPU %.3f s), raw sqlite3 %.3f s "
                "(CPU %.3f s); GetNewKey / raw = %.2f wall, %.2f CPU (goal <= 2)\n",
                processes, KeysPerProcess(), path->second.wall, path->second.cpu,
                floor->second.wall, floor->second.cpu, path->second.wall / floor->second.wall,
                path->second.cpu / floor->second.cpu);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatio(1);
    PrintRatio(2);
    return g_failed ? 1 : 0;
}
