// Record ids of 10,000 record buffers formed by the folder (buildRecID: the key values read from
// the record, packed into a key blob and looked up in the process-wide record-id table) beside
// the same blobs packed by hand from the plain values and looked up in a std::unordered_map under
// a std::mutex, as many lookups per record as the folder makes: one for a key of one number
// field, three (the whole key and each field) for a key of a text and a number. All keys are
// known before the clock runs, as for records read again. The ratios are printed at the end.
#include "bench/bench_support.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/com_variant.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kRecords = 10000;

// One database and session for the whole run, with the tables NUMKEY (a numeric key) and TEXTKEY
// (a text and a numeric key field).
struct Setup {
    bench::TempDatabase database;
    CComPtr<CVANTRELUser> session; // released before the database's folder goes

    Setup() {
        database.Exec("CREATE TABLE NUMKEY (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME "
                      "VARCHAR(40));"
                      "CREATE TABLE TEXTKEY (PARTNO VARCHAR(20) NOT NULL, REV DECIMAL(5,0) NOT "
                      "NULL, NAME VARCHAR(40), PRIMARY KEY (PARTNO, REV));");
        session = bench::NewDefaultSession(database.setup);
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// The key values of record i: a number, and a text with a number.
double Number(int i) {
    return 1000.0 + i + 0.25;
}
std::string PartNo(int i) {
    return "P-" + std::to_string(i);
}
double Rev(int i) {
    return i % 7;
}

// Runs pass once unclocked (so that every key is known) and then once per iteration, noting the
// time of a pass.
template <typename Pass> void Clocked(benchmark::State& state, const char* name, Pass pass) {
    pass();
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = bench::CpuSeconds();
        pass();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::CpuSeconds() - startCpu;
    }
    const double n = static_cast<double>(state.iterations());
    bench::Durations()[name] = {wall / n, cpu / n};
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The folder's records with their key fields set; null entries when the folder cannot be made.
std::vector<CComPtr<CRecordBuffer>> Records(CVantrelFolder* folder, bool textKey) {
    std::vector<CComPtr<CRecordBuffer>> records;
    for (int i = 0; i < kRecords; ++i) {
        CComPtr<IRecordBuffer> buffer;
        folder->CreateBuffer(&buffer);
        void* object = nullptr;
        buffer->QueryInterface(IID_NULL, &object);
        CComPtr<CRecordBuffer> record(static_cast<CRecordBuffer*>(object));
        if (textKey) {
            record->FindFieldByItem(CComVariant(u"PARTNO"))
                ->put_value(CComVariant(std::string_view(PartNo(i))));
            record->FindFieldByItem(CComVariant(u"REV"))->put_value(CComVariant(Rev(i)));
        } else {
            record->FindFieldByItem(CComVariant(u"QELKEY"))->put_value(CComVariant(Number(i)));
        }
        records.push_back(record);
    }
    return records;
}

void Folder(benchmark::State& state, const char16_t* name, bool textKey, const char* label) {
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(name, TheSetup().session.p));
    if (folder == nullptr || !folder->IsReady())
        return state.SkipWithError("no folder");
    const std::vector<CComPtr<CRecordBuffer>> records = Records(folder, textKey);
    Clocked(state, label, [&] {
        for (const CComPtr<CRecordBuffer>& record : records) {
            LONG id = 0;
            if (FAILED(folder->buildRecID(record, &id)))
                return state.SkipWithError("no id");
            benchmark::DoNotOptimize(id);
        }
    });
}

// The floor's table: blobs to ids under one mutex.
class HandTable {
public:
    std::uint32_t Intern(const std::string& blob) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids.try_emplace(blob, static_cast<std::uint32_t>(m_ids.size() + 1)).first->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, std::uint32_t> m_ids;
};

void AppendNumber(std::string& blob, double value) {
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    blob.append(bytes, 8);
}

void AppendText(std::string& blob, const std::string& text) {
    blob += text;
    blob += '\0';
    if ((text.size() + 1) % 2)
        blob += '\0';
}

void HandNumber(benchmark::State& state) {
    HandTable table;
    std::vector<double> keys;
    for (int i = 0; i < kRecords; ++i)
        keys.push_back(Number(i));
    Clocked(state, "hand, number", [&] {
        for (const double key : keys) {
            std::string blob("\1\0\0\0", 4);
            AppendNumber(blob, key);
            benchmark::DoNotOptimize(table.Intern(blob));
        }
    });
}

void HandTextAndNumber(benchmark::State& state) {
    HandTable table;
    std::vector<std::pair<std::string, double>> keys;
    for (int i = 0; i < kRecords; ++i)
        keys.emplace_back(PartNo(i), Rev(i));
    Clocked(state, "hand, text and number", [&] {
        for (const auto& [text, number] : keys) {
            std::string whole("\2\0\0\0", 4), first("\0\0\0\0", 4), second("\1\0\0\0", 4);
            AppendText(whole, text);
            AppendText(first, text);
            AppendNumber(whole, number);
            AppendNumber(second, number);
            benchmark::DoNotOptimize(table.Intern(first));
            benchmark::DoNotOptimize(table.Intern(second));
            benchmark::DoNotOptimize(table.Intern(whole));
        }
    });
}

void FolderNumber(benchmark::State& state) {
    Folder(state, u"NUMKEY", false, "folder, number");
}

void FolderTextAndNumber(benchmark::State& state) {
    Folder(state, u"TEXTKEY", true, "folder, text and number");
}

BENCHMARK(FolderNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(HandNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(FolderTextAndNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(HandTextAndNumber)->Unit(benchmark::kMillisecond);

void PrintRatio(const char* key) {
    const std::map<std::string, bench::Duration>& d = bench::Durations();
    const std::string folder = std::string("folder, ") + key, hand = std::string("hand, ") + key;
    if (!d.count(folder) || !d.count(hand))
        return;
    const bench::Duration f = d.at(folder), h = d.at(hand);
    std::printf("%s key, %d records: folder %.3f ms (CPU %.3f ms), by hand %.3f ms (CPU %.3f "
                "ms); folder / by hand = %.2f wall, %.2f CPU (goal <= 3)\n",
                key, kRecords, f.wall * 1e3, f.cpu * 1e3, h.wall * 1e3, h.cpu * 1e3,
                f.wall / h.wall, f.cpu / h.cpu);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    PrintRatio("number");
    PrintRatio("text and number");
    return 0;
}
