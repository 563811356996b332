// A selection's read beside the same read written by hand against the raw sqlite3 API, on one
// database file in the same run. The table: 100,000 records (numeric key, a text, the rights
// columns), read by a selection sorted by the text with the read-rights check on. The selection:
// DoUpdate returning (the first block and the count), then the whole read (until the record id
// of the last position answers). By hand: the statements the MS SQL personality hands to SQLite
// for the same select and count texts, prepared and stepped: the first 2000 rows and the count,
// then all rows and the count. The count of records may be set by VANTREL_BENCH_RECORDS.
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "database/vantrel_connection.h"
#include "dataobjects/read_rec_settings.h"
#include "dataobjects/selection_query.h"
#include "dataobjects/vantrel_folder.h"
#include "dataobjects/vantrel_selection.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/mssql_personality.h"
#include "platform/dbserver/personality.h"
#include "session/vantrel_user.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <string>

namespace {

// Records of the table: VANTREL_BENCH_RECORDS when it is a positive number, else 100,000.
int RecordCount() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_RECORDS", 100000);
    return count;
}
constexpr int kFirstBlock = 2000;

// The demo user's database.
platform::dbserver::DatabaseSetup WithDemoUser() {
    platform::dbserver::DatabaseSetup request;
    request.demo_user = "demo";
    return request;
}

struct Database : bench::TempDatabase {
    Database() : TempDatabase(WithDemoUser()) {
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

// A logged-in session of the demo user, acting as the user BENCH of the groups ENG and ADMIN.
CComPtr<CVANTRELUser> NewSession() {
    const Database& database = TheDatabase();
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    const std::string folder = std::filesystem::path(database.setup.ini_file).parent_path();
    session->SetStartOptions(("-DVTLETC='" + folder + "'").c_str());
    session->SetName(u"DEMO");
    if (session->Login(CComBSTR(std::string_view(database.setup.demo_password))) != 0)
        return nullptr;
    session->GetEnvironment().putReadonly("USERID=BENCH");
    session->GetEnvironment().setForce("ALL_GROUPS=ENG.ADMIN");
    return session;
}

CComPtr<CVantrelSelection> NewSelection(CVantrelFolder* folder) {
    CComPtr<CVantrelSelection> selection;
    selection.Attach(CVantrelSelection::Create());
    selection->SetFolder(folder);
    selection->SetSortFields(CComBSTR(u"NAME"), CComBSTR(u""));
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

void RawRead(benchmark::State& state, int limit) {
    CComPtr<CVANTRELUser> session = NewSession();
    CVantrelFolder* folder = session ? session->GetFolderByName("T") : nullptr;
    if (folder == nullptr)
        return state.SkipWithError("no folder");
    const RawTexts texts = TextsForSQLite(session, folder);
    sqlite3* db = TheDatabase().OpenRaw();
    // The personality's literal of a column's type, which its connections register: here the
    // literal as it is (the texts compare with texts).
    sqlite3_create_function(
        db, "vtl_typed_literal", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** values) {
            sqlite3_result_value(context, values[0]);
        },
        nullptr, nullptr);
    for (auto _ : state) {
        if (Step(db, texts.select, limit) <= 0 || Step(db, texts.count, -1) != 1) {
            state.SkipWithError("raw read failed");
            break;
        }
    }
    sqlite3_close(db);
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
        selection->get_Count(&count);
        if (whole && (count <= 0 || selection->GetRecId(count - 1, &id) != S_OK)) {
            state.SkipWithError("whole read failed");
            break;
        }
        state.PauseTiming();
        selection.Release(); // stops a reader still reading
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

BENCHMARK(RawFirstBlock)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionFirstBlock)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(RawWholeRead)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionWholeRead)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"SelectionFirstBlock/iterations:5", "RawFirstBlock/iterations:5", 1.5},
         {"SelectionWholeRead/iterations:3", "RawWholeRead/iterations:3", 2.0}});
}
