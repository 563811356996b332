// Records read by record id through a folder beside the same reads written by hand against the
// raw sqlite3 API, on one database file in the same run. The folder: GetRecordAtRecId on a table
// of 10,000 records (numeric key, text, number and date columns), each id once (every read a
// cache miss: the prepared select by key, a record buffer filled from the row), then one id again
// and again (cache hits). By hand: a prepared "SELECT * FROM T WHERE QELKEY=?" per record,
// every column copied out. The times per read and their ratios are printed at the end. The count
// of records may be set by VANTREL_BENCH_RECORDS (for a quick run).
#include "base/recid_atom_list.h"
#include "bench/bench_support.h"
#include "dataobjects/rec_id_key_helper.h"
#include "dataobjects/vantrel_folder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Records of the table: VANTREL_BENCH_RECORDS when it is a positive number, else 10,000.
int RecordCount() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_RECORDS", 10000);
    return count;
}
// Reads of the one id served by the cache.
constexpr int kHits = 200000;

struct Database : bench::TempDatabase {
    Database() { bench::CreateRecordTable(*this, RecordCount()); }
};

Database& TheDatabase() {
    static Database database;
    return database;
}

// Seconds per read of each benchmark's timed loop.
std::map<std::string, double>& PerRead() {
    static std::map<std::string, double> perRead;
    return perRead;
}

using Clock = std::chrono::steady_clock;

void Note(const char* name, Clock::time_point start, int reads) {
    PerRead()[name] = std::chrono::duration<double>(Clock::now() - start).count() / reads;
}

// The id of a record of T, interned as the folder interns it.
LONG IdOf(int key) {
    RecIdKeyHelper packed;
    packed.AppendDouble(key, false);
    BSTR blob = nullptr;
    packed.ToBstr(&blob);
    ULONG id = 0;
    recid_add(&blob, &id);
    SysFreeString(blob);
    return static_cast<LONG>(id);
}

void FolderReads(benchmark::State& state) {
    CComPtr<CVANTRELUser> session = bench::NewDefaultSession(TheDatabase().setup);
    CVantrelFolder* folder = session->GetFolderByName("T");
    if (folder == nullptr)
        return state.SkipWithError("no folder");
    std::vector<LONG> ids;
    for (int i = 1; i <= RecordCount(); ++i)
        ids.push_back(IdOf(i));
    for (auto _ : state) {
        auto start = Clock::now();
        for (const LONG id : ids) {
            CComPtr<IRecordBuffer> record;
            if (folder->GetRecordAtRecId(id, &record) != S_OK || record == nullptr)
                return state.SkipWithError("read failed");
        }
        Note("miss", start, RecordCount());
        start = Clock::now();
        for (int i = 0; i < kHits; ++i) {
            CComPtr<IRecordBuffer> record;
            if (folder->GetRecordAtRecId(ids.back(), &record) != S_OK)
                return state.SkipWithError("read failed");
        }
        Note("hit", start, kHits);
    }
    state.SetItemsProcessed(state.iterations() * (RecordCount() + kHits));
}

void HandWritten(benchmark::State& state) {
    sqlite3* db = TheDatabase().OpenRaw();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v3(db, "SELECT * FROM T WHERE QELKEY=?", -1, SQLITE_PREPARE_PERSISTENT, &select,
                       nullptr);
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!bench::ReadRecordsByKey(select, RecordCount()))
            return state.SkipWithError("no row");
        Note("raw", start, RecordCount());
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

BENCHMARK(HandWritten)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FolderReads)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRatios() {
    const std::map<std::string, double>& t = PerRead();
    if (!t.count("raw") || !t.count("miss") || !t.count("hit"))
        return;
    const double raw = t.at("raw"), miss = t.at("miss"), hit = t.at("hit");
    std::printf("\n%d records: raw select %.2f us, folder miss %.2f us, folder hit %.3f us per "
                "read\n",
                RecordCount(), raw * 1e6, miss * 1e6, hit * 1e6);
    std::printf("miss / raw = %.2f (goal <= 2.5), hit / raw = %.3f (goal < 0.1)\n", miss / raw,
                hit / raw);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
