// The shell's file commands against their floors: cat appending a large file beside the same cat
// replacing the target; cpwild of many small files beside writing them plainly and flushing the
// file system once (as cp and sync do); mvwild of ten times as many files beside one tenth, so
// that its time per file shows whether it grows with the set. The sizes come from
// VANTREL_BENCH_CAT_MB (256), VANTREL_BENCH_COPY_FILES (300) and VANTREL_BENCH_MOVE_FILES
// (10,000: the larger set; the smaller is a tenth).
#include "base/wild_file_ops.h"
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "functions/shell/commands/cat_shell_func.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh folder under /tmp, removed with everything in it.
struct Folder {
    fs::path path;
    Folder() {
        char pattern[] = "/tmp/vantrel-files-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() {
        std::error_code error;
        fs::remove_all(path, error);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};

// Writes size bytes of text into the file.
void WriteFile(const fs::path& file, size_t size) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string block(std::min<size_t>(size, 1 << 20), 'x');
    for (size_t left = size; fd >= 0 && left > 0;) {
        const size_t part = std::min(left, block.size());
        if (write(fd, block.data(), part) != static_cast<ssize_t>(part))
            break;
        left -= part;
    }
    if (fd >= 0)
        close(fd);
}

void Cat(benchmark::State& state, bool append) {
    const size_t size = static_cast<size_t>(bench::CountFromEnv("VANTREL_BENCH_CAT_MB", 256)) << 20;
    Folder folder;
    const fs::path source = folder.path / "source.bin";
    const fs::path target = folder.path / "target.bin";
    WriteFile(source, size);
    const std::string line = "cat(" + target.string() + (append ? ":a) " : ") ") + source.string();
    cat_ShellFunc cat(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(target, 0);
        state.ResumeTiming();
        if (cat.Execute(line.c_str()) != 0)
            return state.SkipWithError("cat failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void CatReplace(benchmark::State& state) {
    Cat(state, false);
}

void CatAppend(benchmark::State& state) {
    Cat(state, true);
}

int CopyFiles() {
    return bench::CountFromEnv("VANTREL_BENCH_COPY_FILES", 300);
}

// The folder of the small files to copy ("f<i>.dat", 4 KB each).
const Folder& SmallFiles() {
    static const Folder* folder = [] {
        auto* made = new Folder;
        for (int i = 0; i < CopyFiles(); ++i)
            WriteFile(made->path / ("f" + std::to_string(i) + ".dat"), 4096);
        return made;
    }();
    return *folder;
}

// Empties the folder (its removal is no part of what is measured).
void Empty(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directory(folder, error);
}

void CpWild(benchmark::State& state) {
    const std::string pattern = (SmallFiles().path / "*.dat").string();
    Folder target;
    for (auto _ : state) {
        state.PauseTiming();
        Empty(target.path);
        state.ResumeTiming();
        if (cpwild(pattern.c_str(), target.path.c_str()) != 0)
            return state.SkipWithError("cpwild failed");
    }
    state.SetItemsProcessed(state.iterations() * CopyFiles());
}

// The floor: every file read and written plainly, then one flush of the file system.
void CopyThenSync(benchmark::State& state) {
    char buffer[65536];
    Folder target;
    for (auto _ : state) {
        state.PauseTiming();
        Empty(target.path);
        state.ResumeTiming();
        for (int i = 0; i < CopyFiles(); ++i) {
            const std::string name = "f" + std::to_string(i) + ".dat";
            const int in = open((SmallFiles().path / name).c_str(), O_RDONLY | O_CLOEXEC);
            const int out =
                open((target.path / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            for (ssize_t got; (got = read(in, buffer, sizeof buffer)) > 0;)
                benchmark::DoNotOptimize(write(out, buffer, static_cast<size_t>(got)));
            close(in);
            close(out);
        }
        const int fd = open(target.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        syncfs(fd);
        close(fd);
    }
    state.SetItemsProcessed(state.iterations() * CopyFiles());
}

void MvWild(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Folder from;
    Folder to;
    for (auto _ : state) {
        state.PauseTiming();
        Empty(from.path);
        Empty(to.path);
        for (int i = 0; i < count; ++i)
            WriteFile(from.path / ("m" + std::to_string(i) + ".dat"), 0);
        const std::string pattern = (from.path / "*.dat").string();
        state.ResumeTiming();
        if (mvwild(pattern.c_str(), to.path.c_str()) != 0)
            return state.SkipWithError("mvwild failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

const int kMoveFiles = bench::CountFromEnv("VANTREL_BENCH_MOVE_FILES", 10000);

BENCHMARK(CatReplace)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CatAppend)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CopyThenSync)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(CpWild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(MvWild)
    ->Arg(kMoveFiles / 10)
    ->Arg(kMoveFiles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const std::string small =
        "MvWild/" + std::to_string(kMoveFiles / 10) + "/iterations:2/real_time";
    const std::string large = "MvWild/" + std::to_string(kMoveFiles) + "/iterations:2/real_time";
    return bench::RunWithRatios(
        argc, argv,
        {{"CatAppend/iterations:3/real_time", "CatReplace/iterations:3/real_time", 1.5},
         {"CpWild/iterations:5/real_time", "CopyThenSync/iterations:5/real_time", 3},
         {large.c_str(), small.c_str(), 12}});
}
