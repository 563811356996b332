// The removals of the C library, with the calls a test put before them.
#include "support/fault_remove.h"

#include "support/interposed_path.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Each replaced removal passes its path to Before, which counts it against the rules in g_calls
// and runs a callback that is due; the real function, looked up with dlsym, is called afterwards.
// The rules are globals under g_mutex because the C functions have no object to ask, so
// FaultRemove only switches them on, adds to them and clears them.
struct Call {
    fs::path of;
    int nth;
    int seen;
    std::function<void()> call;
};

std::mutex g_mutex;
bool g_active = false;
std::vector<Call> g_calls;

// Makes the call a rule puts before the removal of the path, outside the lock.
void Before(const std::string& path) {
    // Copied under the lock and run after its release, so a callback that removes a file itself
    // can come back here without deadlocking.
    std::function<void()> before;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_active)
            return;
        const fs::path target = AbsolutePath(path);
        // With nth 2, the first match leaves seen at 1 and the second fires; later ones pass nth.
        // When two rules are due together, the later added one wins.
        for (Call& call : g_calls)
            if (call.of == target && ++call.seen == call.nth)
                before = call.call;
    }
    if (before)
        before();
}

// RTLD_NEXT skips the program's own definition, which would otherwise call itself without end.
template <typename Function> Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

FaultRemove::FaultRemove() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    // Thrown before any change, so the living object keeps its rules.
    if (g_active)
        throw std::logic_error("one FaultRemove at a time");
    g_active = true;
    g_calls.clear();
}

FaultRemove::~FaultRemove() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_active = false;
    g_calls.clear();
}

void FaultRemove::CallBeforeOf(const std::string& path, int nth, std::function<void()> call) {
    const fs::path of = AbsolutePath(path);
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back({of, nth, 0, std::move(call)});
}

} // namespace testsupport

// Take the place of the C library's removals in the whole program.
extern "C" int unlink(const char* path) noexcept {
    static const auto real = testsupport::Real<int (*)(const char*)>("unlink");
    testsupport::Before(path);
    return real(path);
}

extern "C" int unlinkat(int folder, const char* path, int flags) noexcept {
    static const auto real = testsupport::Real<int (*)(int, const char*, int)>("unlinkat");
    // The joined path serves only for matching; the real call gets the caller's own arguments.
    testsupport::Before(testsupport::PathBelow(folder, path));
    return real(folder, path, flags);
}

extern "C" int remove(const char* path) noexcept {
    static const auto real = testsupport::Real<int (*)(const char*)>("remove");
    testsupport::Before(path);
    return real(path);
}
