// A selection's read beside the same read written by hand against the raw sqlite3 API, on one
// database file in the same run. The table: 100,000 records (numeric key, a text, the rights
// columns), read by a selection sorted by the text with the read-rights check on. The selection:
// DoUpdate returning (the first block and the count), then the whole read (until the record id
// of the last position answers). By hand: the statements the MS SQL personality hands to SQLite
// for the same select and count texts, prepared and stepped: the first 2000 rows and the count,
// then all rows and the count. The count of records may be set by VANTREL_BENCH_RECORDS.
// Then the cache hit: DoUpdate at the outermost level answered from the session's cached complete
// result of every record (a user who may read them all), in the same direction and reversed,
// beside the floor that copies the same {record id, text} entries and their id-to-position map
// by hand.
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "database/vantrel_connection.h"
#include "dataobjects/read_rec_settings.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/selection_query.h"
#include "dataobjects/vantrel_folder.h"
#include "dataobjects/vantrel_selection.h"
#include "platform/ado/connect_string.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/mssql_personality.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_connection.h"
#include "session/vantrel_user.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Records of the table: VANTREL_BENCH_RECORDS when it is a positive number, else 100,000.
int RecordCount() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_RECORDS", 100000);
    return count;
}
constexpr int kFirstBlock = 2000;

struct Database : bench::TempDatabase {
    Database() : TempDatabase(bench::WithDemoUser()) {
        // A third of the records owned by the user, a third readable by everybody in one of the
        // user's groups, the rest by another group only; the names in no order of the keys.
        const std::string create =
            "CREATE TABLE T (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
            "OWNER VARCHAR(30), OWNER_GROUP VARCHAR(30), WORLD_GROUP VARCHAR(30), RIGHTS INT);"
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
            std::to_string(RecordCount()) +
            ") INSERT INTO T SELECT i, 'name ' || ((i * 7919) % 100003), "
            "CASE i % 3 WHEN 0 THEN 'BENCH' ELSE 'OTHER' END, "
            "CASE i % 3 WHEN 2 THEN 'SALES' ELSE 'ENG' END, "
            "CASE i % 3 WHEN 1 THEN 'ENG' ELSE NULL END, "
            "CASE i % 3 WHEN 0 THEN 1 WHEN 1 THEN 1048576 ELSE 1024 END FROM k;";
        Exec(create);
    }
};

Database& TheDatabase() {
    static Database database;
    return database;
}

// A logged-in session of the demo user, acting as the user BENCH of the groups (ENG and ADMIN:
// two thirds of the records readable; ENG and SALES: all).
CComPtr<CVANTRELUser> NewSession(const char* groups = "ENG.ADMIN") {
    const Database& database = TheDatabase();
    CComPtr<CVANTRELUser> session = bench::LoggedInDemoSession(database.setup);
    if (session == nullptr)
        return nullptr;
    session->GetEnvironment().putReadonly("USERID=BENCH");
    session->GetEnvironment().setForce((std::string("ALL_GROUPS=") + groups).c_str());
    return session;
}

CComPtr<CVantrelSelection> NewSelection(CVantrelFolder* folder, const char16_t* direction = u"") {
    CComPtr<CVantrelSelection> selection;
    selection.Attach(CVantrelSelection::Create());
    selection->SetFolder(folder);
    selection->SetSortFields(CComBSTR(u"NAME"), CComBSTR(direction));
    return selection;
}

// The select and count texts the selection sends, as SQLite receives them.
struct RawTexts {
    std::string select;
    std::string count;
};

RawTexts TextsForSQLite(CVANTRELUser* session, CVantrelFolder* folder) {
    CVantrelConnection connection(session, folder->GetConnectionHandle());
    dataobjects::SelectionQueryInput input;
    input.keyList = "QELKEY";
    input.viewName = "T";
    input.sortText = "NAME";
    input.sortColumn = "NAME";
    input.rightsCheck = true;
    input.rightsClause = platform::com::WideToAnsi(
        CVantrelSelection::BuildReadRightsWhere(session, connection, true));
    const dataobjects::SelectionQueryTexts texts = dataobjects::BuildSelectionQuery(input);
    CComBSTR hinted{std::string_view(texts.select)};
    connection.AppendQueryHint(hinted);
    const platform::dbserver::Personality& server = platform::dbserver::MSSqlPersonality();
    return {server.Translate(hinted.ToAnsi()).sql, server.Translate(texts.count).sql};
}

// Steps the statement over at most limit rows (all when limit is negative), reading the key and
// the text as the reader would; the rows stepped.
int Step(sqlite3* db, const std::string& text, int limit) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sqlite3_errmsg(db), text.c_str());
        return -1;
    }
    int rows = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(statement) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_double(statement, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

// A server connection to the bench's database made as the module's connections are (the
// personality's SQL functions registered), whose SQLite handle the hand-written read steps.
std::unique_ptr<platform::dbserver::ServerConnection> OpenServerSide() {
    const tools::DatabaseSetupResult& setup = TheDatabase().setup;
    const platform::ado::ConnectString parts(setup.connect_string);
    const auto value = [&parts](platform::ado::ConnectKey key) {
        const std::string* text = parts.Get(key);
        return text ? *text : std::string();
    };
    platform::dbserver::ConnectRequest request;
    request.provider = value(platform::ado::ConnectKey::Provider);
    request.data_source = value(platform::ado::ConnectKey::DataSource);
    request.catalog = value(platform::ado::ConnectKey::InitialCatalog);
    request.login = setup.login;
    request.password = setup.password;
    return std::make_unique<platform::dbserver::ServerConnection>(request);
}

void RawRead(benchmark::State& state, int limit) {
    CComPtr<CVANTRELUser> session = NewSession();
    CVantrelFolder* folder = session ? session->GetFolderByName("T") : nullptr;
    if (folder == nullptr)
        return state.SkipWithError("no folder");
    const RawTexts texts = TextsForSQLite(session, folder);
    std::unique_ptr<platform::dbserver::ServerConnection> server;
    try {
        server = OpenServerSide();
    } catch (const std::exception& error) {
        return state.SkipWithError(error.what());
    }
    sqlite3* db = server->handle();
    for (auto _ : state) {
        if (Step(db, texts.select, limit) <= 0 || Step(db, texts.count, -1) != 1) {
            state.SkipWithError("raw read failed");
            break;
        }
    }
}

void SelectionRead(benchmark::State& state, bool whole) {
    dataobjects::SetSelectionReadSettings(-1, kFirstBlock, 0);
    CComPtr<CVANTRELUser> session = NewSession();
    CVantrelFolder* folder = session ? session->GetFolderByName("T") : nullptr;
    if (folder == nullptr)
        return state.SkipWithError("no folder");
    for (auto _ : state) {
        CComPtr<CVantrelSelection> selection = NewSelection(folder);
        if (selection->DoUpdate() != S_OK) {
            state.SkipWithError("DoUpdate failed");
            break;
        }
        LONG count = 0, id = 0;
        if (FAILED(selection->get_Count(&count)) ||
            (whole && (count <= 0 || selection->GetRecId(count - 1, &id) != S_OK))) {
            state.SkipWithError("whole read failed");
            break;
        }
        state.PauseTiming();
        selection.Release(); // stops a reader still reading
        // Every round reads the database: a complete read was cached.
        session->GetSelectionCache()->Invalidate("");
        state.ResumeTiming();
    }
}

void RawFirstBlock(benchmark::State& state) {
    RawRead(state, kFirstBlock);
}
void RawWholeRead(benchmark::State& state) {
    RawRead(state, -1);
}
void SelectionFirstBlock(benchmark::State& state) {
    SelectionRead(state, false);
}
void SelectionWholeRead(benchmark::State& state) {
    SelectionRead(state, true);
}

// A session whose cache holds the complete result of the selection sorted by NAME upwards, of
// every record; null when it cannot be had.
CComPtr<CVANTRELUser> SessionWithCachedResult() {
    dataobjects::SetSelectionReadSettings(-1, kFirstBlock, 0);
    CComPtr<CVANTRELUser> session = NewSession("ENG.SALES");
    CVantrelFolder* folder = session ? session->GetFolderByName("T") : nullptr;
    if (folder == nullptr)
        return nullptr;
    CComPtr<CVantrelSelection> selection = NewSelection(folder);
    LONG count = 0, id = 0;
    if (selection->DoUpdate() != S_OK || selection->get_Count(&count) != S_OK ||
        count != RecordCount() || selection->GetRecId(count - 1, &id) != S_OK)
        return nullptr;
    // The reader puts the result into the cache just after its last row.
    for (int i = 0; i < 3000; ++i) {
        CComPtr<CVantrelSelection> cached;
        if (session->GetSelectionCache()->Lookup("T NAME", &cached, 0))
            return session;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

void CacheHit(benchmark::State& state, const char16_t* direction) {
    CComPtr<CVANTRELUser> session = SessionWithCachedResult();
    if (session == nullptr)
        return state.SkipWithError("no cached result");
    CVantrelFolder* folder = session->GetFolderByName("T");
    for (auto _ : state) {
        state.PauseTiming();
        CComPtr<CVantrelSelection> selection = NewSelection(folder, direction);
        state.ResumeTiming();
        LONG count = 0;
        if (selection->DoUpdate() != S_OK || selection->get_Count(&count) != S_OK ||
            count != RecordCount()) {
            state.SkipWithError("not answered from the cache");
            break;
        }
        state.PauseTiming();
        selection.Release();
        state.ResumeTiming();
    }
}

void SelectionCacheHit(benchmark::State& state) {
    CacheHit(state, u"");
}
void SelectionCacheHitReversed(benchmark::State& state) {
    CacheHit(state, u"DESC");
}

// The floor: the cached entries and their position map copied by hand.
void CopyByHand(benchmark::State& state) {
    CComPtr<CVANTRELUser> session = SessionWithCachedResult();
    if (session == nullptr)
        return state.SkipWithError("no cached result");
    CComPtr<CVantrelSelection> cached;
    session->GetSelectionCache()->Lookup("T NAME", &cached, 0);
    const std::vector<CVantrelSelection::Entry> entries = cached->GetEntries();
    std::unordered_map<LONG, LONG> positions;
    for (size_t i = 0; i < entries.size(); ++i)
        positions.emplace(entries[i].recId, static_cast<LONG>(i));
    for (auto _ : state) {
        auto copies = std::make_unique<
            std::pair<std::vector<CVantrelSelection::Entry>, std::unordered_map<LONG, LONG>>>(
            entries, positions);
        benchmark::DoNotOptimize(copies.get());
        state.PauseTiming();
        copies.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(RawFirstBlock)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionFirstBlock)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(RawWholeRead)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionWholeRead)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyByHand)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionCacheHit)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionCacheHitReversed)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"SelectionFirstBlock/iterations:5", "RawFirstBlock/iterations:5", 1.5},
         {"SelectionWholeRead/iterations:3", "RawWholeRead/iterations:3", 2.0},
         {"SelectionCacheHit/iterations:20", "CopyByHand/iterations:20", 1.5},
         {"SelectionCacheHitReversed/iterations:20", "CopyByHand/iterations:20", 0}});
}
