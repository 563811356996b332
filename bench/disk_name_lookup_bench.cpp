// Looking up names in a folder of many entries through the boundary of names (the status of a
// file by the system's name): a name that exists as written (the floor: one system call), a name
// that is missing, and a name that exists only in another case, each a different name every time;
// and the bare stat(2) of an existing name beside them. Then new files made through the boundary
// (each looked for in another case first) beside open(2) alone.
// The folder holds VANTREL_BENCH_ENTRIES entries (100,000 unless set); its first case-blind
// look-up, which reads the whole folder, is timed on its own and printed at the end.
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "platform/os/disk_files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int EntryCount() {
    static const int count = bench::CountFromEnv("VANTREL_BENCH_ENTRIES", 100000);
    return count;
}

// The entry i as it is on disk: "Entry<i>.dat".
std::string EntryName(int i) {
    return "Entry" + std::to_string(i) + ".dat";
}

struct Folder {
    std::filesystem::path path;
    double firstLookup = 0; // seconds of the first case-blind look-up

    Folder() {
        char pattern[] = "/tmp/vantrel-names-XXXXXX";
        path = mkdtemp(pattern);
        for (int i = 0; i < EntryCount(); ++i) {
            const int fd =
                open((path / EntryName(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                close(fd);
        }
        // The folder has settled, as a document vault has, before it is looked into.
        usleep(50000);
        const auto start = std::chrono::steady_clock::now();
        struct stat status {};
        platform::os::FileStat((path.string() + "/entry0.DAT").c_str(), status);
        firstLookup =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ~Folder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

// Looks up one name a round, made by name from a counter; want: whether it is found.
template <class Name> void LookUp(benchmark::State& state, Name name, bool want) {
    const std::string prefix = TheFolder().path.string() + "/";
    int i = 0;
    for (auto _ : state) {
        const std::string path = prefix + name(i);
        i = (i + 1) % EntryCount();
        struct stat status {};
        if ((platform::os::FileStat(path.c_str(), status) == 0) != want)
            return state.SkipWithError(("unexpected answer for " + path).c_str());
    }
    state.SetItemsProcessed(state.iterations());
}

// The system call alone on a name that exists: what the boundary adds to it.
void RawStat(benchmark::State& state) {
    const std::string prefix = TheFolder().path.string() + "/";
    int i = 0;
    for (auto _ : state) {
        const std::string path = prefix + EntryName(i);
        i = (i + 1) % EntryCount();
        struct stat status {};
        if (stat(path.c_str(), &status) != 0)
            return state.SkipWithError(("unexpected answer for " + path).c_str());
    }
    state.SetItemsProcessed(state.iterations());
}

void Existing(benchmark::State& state) {
    LookUp(state, EntryName, true);
}

void Missing(benchmark::State& state) {
    LookUp(
        state, [](int i) { return "Missing" + std::to_string(i) + ".dat"; }, false);
}

void OtherCase(benchmark::State& state) {
    LookUp(
        state, [](int i) { return "ENTRY" + std::to_string(i) + ".DAT"; }, true);
}

// Makes a new file a round through the boundary, which first looks for the name in another
// case: the folder changes with every file made, and its names are kept up to date.
void Make(benchmark::State& state) {
    const std::string prefix = TheFolder().path.string() + "/";
    int i = 0;
    for (auto _ : state) {
        const std::string path = prefix + "Made" + std::to_string(i++) + ".dat";
        const int fd = platform::os::OpenFileDescriptor(path.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            return state.SkipWithError(("cannot make " + path).c_str());
        close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}

// The same by open(2) alone.
void RawMake(benchmark::State& state) {
    const std::string prefix = TheFolder().path.string() + "/";
    int i = 0;
    for (auto _ : state) {
        const std::string path = prefix + "Raw" + std::to_string(i++) + ".dat";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return state.SkipWithError(("cannot make " + path).c_str());
        close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(RawStat);
BENCHMARK(Existing);
BENCHMARK(Missing);
BENCHMARK(OtherCase);
// Make first: the files RawMake makes change the folder behind the kept names' back, so that
// they are read anew once.
BENCHMARK(Make);
BENCHMARK(RawMake);

} // namespace

int main(int argc, char** argv) {
    const int result = bench::RunWithRatios(argc, argv,
                                            {{"Existing", "RawStat", 0},
                                             {"Missing", "Existing", 20},
                                             {"OtherCase", "Existing", 20},
                                             {"Make", "RawMake", 0}});
    std::printf("%d entries: the first case-blind look-up read the folder in %.1f ms\n",
                EntryCount(), TheFolder().firstLookup * 1e3);
    return result;
}
