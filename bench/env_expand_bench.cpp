// Expanding a 200-character text with ten "$(VAR:fmt)" references against a dictionary of 500
// variables, beside a plain find-and-replace of the same ten references by their values and the
// cost of the dictionary's reader lock that every expansion takes once. The wall and CPU ratios to
// the find-and-replace are printed at the end. Beside them, texts full of groups, N unclosed
// "$(U:-" and N closed "$(-" ... ")", for N and four times as many: their expansion grows about
// linearly, so the ratio of each larger text to its smaller one stays well below the square's 16
// (goal: at most 6). ENV_EXPAND_GROUPS sets N (default 5,000).
#include "base/swmrg.h"
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "script/format_letters.h"
#include "script/qelenv.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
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

// A text of the given number of groups, unclosed ("$(U:-$(U:-...") or closed ("$(-$(-...))").
std::string GroupsText(bool closed, int groups) {
    std::string text;
    for (int i = 0; i < groups; ++i)
        text += closed ? "$(-" : "$(U:-";
    if (closed)
        text += std::string(static_cast<size_t>(groups), ')');
    return text;
}

// An unclosed group is logged at each expansion: the error log goes to a folder of its own,
// removed at the end.
void ExpandGroups(benchmark::State& state, bool closed, int groups) {
    char pattern[] = "/tmp/vantrel-expand-bench-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        QELENV env;
        const std::string text = GroupsText(closed, groups);
        for (auto _ : state) {
            std::string out = env.expand(text.c_str());
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * groups);
    std::filesystem::current_path(before);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::string GroupsName(bool closed, int groups) {
    return std::string(closed ? "BM_ClosedGroups/" : "BM_UnclosedGroups/") + std::to_string(groups);
}

} // namespace

int main(int argc, char** argv) {
    const int small = bench::CountFromEnv("ENV_EXPAND_GROUPS", 5000);
    const int large = 4 * small;
    for (const bool closed : {false, true}) {
        for (const int groups : {small, large})
            benchmark::RegisterBenchmark(
                GroupsName(closed, groups).c_str(),
                [closed, groups](benchmark::State& state) { ExpandGroups(state, closed, groups); })
                ->Unit(benchmark::kMillisecond);
    }
    const std::string unclosed[2] = {GroupsName(false, large), GroupsName(false, small)};
    const std::string closed[2] = {GroupsName(true, large), GroupsName(true, small)};
    return bench::RunWithRatios(argc, argv,
                                {{"BM_QelenvExpand", "BM_FindAndReplaceFloor", 2.0},
                                 {unclosed[0].c_str(), unclosed[1].c_str(), 6.0},
                                 {closed[0].c_str(), closed[1].c_str(), 6.0}});
}
