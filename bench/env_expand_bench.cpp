// Expanding a 200-character text with ten "$(VAR:fmt)" references against a dictionary of 500
// variables, beside a plain find-and-replace of the same ten references by their values and the
// cost of the dictionary's reader lock that every expansion takes once. The wall and CPU ratios to
// the find-and-replace are printed at the end.
#include "base/swmrg.h"
#include "bench/ratio_report.h"
#include "script/format_letters.h"
#include "script/qelenv.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kVariables = 500;
const char* const kFormats[10] = {"A", "t", "s1:6", "|", "a", "B", "r", "/", "l", "b"};

// Names made of two words, as session variables are ("LOG_LEVEL", "TEMP_DIR").
std::string variable_name(int i) {
    static const char* const kWords[20] = {
        "PATH", "USER",  "TEMP", "HOME", "DB",   "TRACE", "CONFIG", "DIR", "FILE", "NAME",
        "MODE", "LEVEL", "VIEW", "KEY",  "SITE", "LOG",   "MAX",    "MIN", "TYPE", "FLAG"};
    std::string name = std::string(kWords[i % 20]) + "_" + kWords[(i / 20) % 20];
    return i >= 400 ? name + "1" : name;
}

std::string variable_value(int i) {
    return " Value/of\\var " + std::to_string(i) + " ";
}

// The dictionary, the text and each reference with its formatted value.
struct Fixture {
    QELENV env;
    std::string text;
    std::vector<std::pair<std::string, std::string>> replacements;

    Fixture() {
        for (int i = 0; i < kVariables; ++i)
            env.put((variable_name(i) + "=" + variable_value(i)).c_str());
        for (int k = 0; k < 10; ++k) {
            const int i = k * 47 + 3;
            const std::string reference = "$(" + variable_name(i) + ":" + kFormats[k] + ")";
            std::string value = variable_value(i);
            fmt_apply(value, kFormats[k]);
            replacements.emplace_back(reference, value);
            text += "text " + reference + " ";
        }
        while (text.size() < 200)
            text += 'x';
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_QelenvExpand(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::string out = f.env.expand(f.text.c_str());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_QelenvExpand);

void BM_FindAndReplaceFloor(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::string out = f.text;
        for (const auto& [reference, value] : f.replacements) {
            const size_t at = out.find(reference);
            if (at != std::string::npos)
                out.replace(at, reference.size(), value);
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FindAndReplaceFloor);

// What one expansion pays for the dictionary's named reader lock alone.
void BM_DictionaryReaderLock(benchmark::State& state) {
    CSWMRG lock("_bench_VTL_ENV_DIC");
    for (auto _ : state) {
        multiple_reader_guard guard(&lock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DictionaryReaderLock);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_QelenvExpand", "BM_FindAndReplaceFloor", 2.0}});
}
