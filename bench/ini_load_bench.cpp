// Loading ini files whose size grows: one section of N entries, N sections of one entry each
// (each file ending with a repeated name in another spelling), and a menu file of N items (two
// entries each) read by a menu module, for N lines and for four times as many. Loading grows about
// linearly, so the ratio of each larger load to its smaller one, printed at the end, stays well
// below the square's 16 (goal: at most 6). Beside them, the floor for both sizes: the lines of the
// one-section file read and split at "=" into a plain std::map, whose own ratio shows what the
// larger memory alone costs. INI_LOAD_LINES sets N (default 20,000).
#include "base/ini_file.h"
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "types/module_mnu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// The shapes of file measured, each written for a number of lines.
enum class Shape { kOneSection, kManySections, kMenu };

const char* ShapeName(Shape shape) {
    switch (shape) {
    case Shape::kOneSection:
        return "OneSection";
    case Shape::kManySections:
        return "ManySections";
    case Shape::kMenu:
        return "MenuFile";
    }
    return "";
}

std::string FileText(Shape shape, int lines) {
    std::string text;
    char line[128];
    switch (shape) {
    case Shape::kOneSection:
        text = "[Settings]\n";
        for (int i = 0; i < lines; ++i) {
            std::snprintf(line, sizeof line, "Key%06d = value of entry %d\n", i, i);
            text += line;
        }
        // A repeated key in another spelling keeps its first place.
        text += "KEY000000 = first again\n";
        break;
    case Shape::kManySections:
        for (int i = 0; i < lines / 2; ++i) {
            std::snprintf(line, sizeof line, "[Section%06d]\nKey=value %d\n", i, i);
            text += line;
        }
        // A repeated section in another spelling adds to the first.
        text += "[SECTION000007]\nKey=seven\n";
        break;
    case Shape::kMenu:
        text = "[MAIN]\n";
        for (int i = 0; i < lines / 2; ++i) {
            std::snprintf(line, sizeof line, "func_%d=___Return_0\ninfo_%d=Item %d\n", i, i, i);
            text += line;
        }
        break;
    }
    return text;
}

// The files of every shape and size in a folder of their own, removed at the end.
class Files {
public:
    Files() {
        char pattern[] = "/tmp/vantrel-ini-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    std::string Path(Shape shape, int lines) {
        const fs::path path = m_folder / (std::string(ShapeName(shape)) + std::to_string(lines) +
                                          (shape == Shape::kMenu ? ".mnu" : ".ini"));
        if (!fs::exists(path))
            std::ofstream(path, std::ios::binary) << FileText(shape, lines);
        return path.string();
    }

private:
    fs::path m_folder;
};

Files& TheFiles() {
    static Files files;
    return files;
}

void LoadIni(benchmark::State& state, Shape shape, int lines) {
    const std::string path = TheFiles().Path(shape, lines);
    for (auto _ : state) {
        IniFile ini(path.c_str(), 1);
        if (!ini.IsValid() || ini.LastError() != 0)
            state.SkipWithError("the ini was not loaded");
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

void LoadMenu(benchmark::State& state, int lines) {
    const std::string path = TheFiles().Path(Shape::kMenu, lines);
    for (auto _ : state) {
        CModuleMnu module(nullptr);
        if (module.OpenMenuFile(path.c_str()) != 0 ||
            module.GetMenus().at("MAIN").size() != static_cast<size_t>(lines / 2))
            state.SkipWithError("the menu was not read");
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// The lines read and split at "=" into a map, with nothing else: what any loader pays.
void ReadLinesFloor(benchmark::State& state, int lines) {
    const std::string path = TheFiles().Path(Shape::kOneSection, lines);
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        std::map<std::string, std::string> entries;
        for (std::string line; std::getline(file, line);) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                entries.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

std::string Name(const char* what, int lines) {
    return std::string(what) + "/" + std::to_string(lines);
}

} // namespace

int main(int argc, char** argv) {
    const int small = bench::CountFromEnv("INI_LOAD_LINES", 20000);
    const int large = 4 * small;
    for (const Shape shape : {Shape::kOneSection, Shape::kManySections}) {
        for (const int lines : {small, large})
            benchmark::RegisterBenchmark(
                Name(ShapeName(shape), lines).c_str(),
                [shape, lines](benchmark::State& state) { LoadIni(state, shape, lines); })
                ->Unit(benchmark::kMillisecond);
    }
    for (const int lines : {small, large})
        benchmark::RegisterBenchmark(Name(ShapeName(Shape::kMenu), lines).c_str(),
                                     [lines](benchmark::State& state) { LoadMenu(state, lines); })
            ->Unit(benchmark::kMillisecond);
    for (const int lines : {small, large})
        benchmark::RegisterBenchmark(
            Name("ReadLinesFloor", lines).c_str(),
            [lines](benchmark::State& state) { ReadLinesFloor(state, lines); })
            ->Unit(benchmark::kMillisecond);

    const std::string one[2] = {Name("OneSection", large), Name("OneSection", small)};
    const std::string many[2] = {Name("ManySections", large), Name("ManySections", small)};
    const std::string menu[2] = {Name("MenuFile", large), Name("MenuFile", small)};
    const std::string floor[2] = {Name("ReadLinesFloor", large), Name("ReadLinesFloor", small)};
    return bench::RunWithRatios(argc, argv,
                                {{one[0].c_str(), one[1].c_str(), 6.0},
                                 {many[0].c_str(), many[1].c_str(), 6.0},
                                 {menu[0].c_str(), menu[1].c_str(), 6.0},
                                 {floor[0].c_str(), floor[1].c_str(), 0},
                                 {one[0].c_str(), floor[0].c_str(), 0}});
}
