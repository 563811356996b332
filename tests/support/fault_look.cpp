// The looks of the C library at entries, with the calls a test put after them.
#include "support/fault_look.h"

#include "support/interposed_path.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

struct Call {
    std::filesystem::path of;
    int nth;
    int seen;
    std::function<void()> call;
};

std::mutex g_mutex;
// Read without the lock first: every look of the program passes here.
std::atomic<bool> g_active{false};
std::vector<Call> g_calls;

// Makes the call a rule puts after the look at the path (a name below the open folder), outside
// the lock, keeping the look's errno.
void After(int folder, const char* name) {
    if (!g_active.load())
        return;
    const int error = errno;
    const std::filesystem::path target = AbsolutePath(PathBelow(folder, name));
    std::function<void()> after;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        for (Call& call : g_calls)
            if (call.of == target && ++call.seen == call.nth)
                after = call.call;
    }
    if (after)
        after();
    errno = error;
}

template <typename Function> Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

FaultLook::FaultLook() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_active.load())
        throw std::logic_error("one FaultLook at a time");
    g_calls.clear();
    g_active = true;
}

FaultLook::~FaultLook() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_active = false;
    g_calls.clear();
}

void FaultLook::CallAfterLookAt(const std::string& path, int nth, std::function<void()> call) {
    const std::filesystem::path of = AbsolutePath(path);
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back({of, nth, 0, std::move(call)});
}

} // namespace testsupport

// Take the place of the C library's looks in the whole program, for the callers in shared
// libraries too.
extern "C" int lstat(const char* path, struct stat* status) noexcept {
    static const auto real = testsupport::Real<int (*)(const char*, struct stat*)>("lstat");
    const int result = real(path, status);
    testsupport::After(AT_FDCWD, path);
    return result;
}

extern "C" int fstatat(int folder, const char* path, struct stat* status, int flags) noexcept {
    static const auto real =
        testsupport::Real<int (*)(int, const char*, struct stat*, int)>("fstatat");
    const int result = real(folder, path, status, flags);
    testsupport::After(folder, path);
    return result;
}
