// Stored records read again through a record buffer's Load beside the same reads written by hand
// against the raw sqlite3 API, on one database file in the same run. Load: a record buffer of a
// folder on a table of 10,000 records (numeric key, text, number and date columns) for each key,
// each read again once in a logged-in session of the demo user (the select by the record's key
// condition, a record filled from the row, every value set into the record). By hand: a prepared
// "SELECT * FROM T WHERE QELKEY=?" per record, every column copied out. The wall and CPU ratios are
// printed at the end. The count of records may be set by VANTREL_BENCH_RECORDS (for a quick run).
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Records of the table: VANTREL_BENCH_RECORDS when it is a positive number, else 10,000.
int RecordCount() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_RECORDS", 10000);
    return count;
}

struct Database : bench::TempDatabase {
    Database() : TempDatabase(bench::WithDemoUser()) {
        bench::CreateRecordTable(*this, RecordCount());
    }
};

Database& TheDatabase() {
    static Database database;
    return database;
}

void RecordLoad(benchmark::State& state) {
    // The demo user's session: a record's values are set after its rights are known.
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    const std::string etc = std::filesystem::path(TheDatabase().setup.ini_file).parent_path();
    session->SetStartOptions(("-DVTLETC='" + etc + "'").c_str());
    session->SetName(u"DEMO");
    if (session->Login(CComBSTR(std::string_view(TheDatabase().setup.demo_password))) != 0)
        return state.SkipWithError("no login");
    CVantrelFolder* folder = session->GetFolderByName("T");
    if (folder == nullptr)
        return state.SkipWithError("no folder");
    // A record of each key, as the client holds it: its key set, nothing else read yet.
    std::vector<CComPtr<IRecordBuffer>> records;
    for (int i = 1; i <= RecordCount(); ++i) {
        CComPtr<IRecordBuffer> record;
        if (folder->CreateBuffer(&record) != S_OK)
            return state.SkipWithError("no record");
        void* object = nullptr;
        record->QueryInterface(IID_NULL, &object);
        IWydField* key = static_cast<CRecordBuffer*>(object)->FindFieldByItem(CComVariant(LONG(0)));
        if (key == nullptr)
            return state.SkipWithError("no key field");
        key->put_value(CComVariant(static_cast<double>(i)));
        records.push_back(record);
    }
    for (auto _ : state) {
        for (const CComPtr<IRecordBuffer>& record : records)
            if (record->Load(nullptr) != S_OK)
                return state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

void HandWritten(benchmark::State& state) {
    sqlite3* db = TheDatabase().OpenRaw();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v3(db, "SELECT * FROM T WHERE QELKEY=?", -1, SQLITE_PREPARE_PERSISTENT, &select,
                       nullptr);
    for (auto _ : state) {
        if (!bench::ReadRecordsByKey(select, RecordCount()))
            return state.SkipWithError("no row");
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * RecordCount());
}

BENCHMARK(HandWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"RecordLoad", "HandWritten", 3}});
}
