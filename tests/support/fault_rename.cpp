// The rename of the C library, with the failures a test chose.
#include "support/fault_rename.h"

#include "support/interposed_path.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

using RenameFunction = int (*)(const char*, const char*);
using RenameAtFunction = int (*)(int, const char*, int, const char*);
using RenameAt2Function = int (*)(int, const char*, int, const char*, unsigned);

// A path whose renames fail: the nth one into it (0: every one), and how many came so far.
struct Rule {
    fs::path into;
    int nth;
    int seen;
};

// A call made before the nth rename into a path.
struct Call {
    fs::path into;
    int nth;
    int seen;
    std::function<void()> call;
};

// The rules of the living object; renames run on any thread.
std::mutex g_mutex;
bool g_active = false;
std::vector<Rule> g_rules;
std::vector<Call> g_calls;
int g_failed = 0;

// Counts the rename into the path; true when a rule makes it fail. A call asked before it is
// made first, outside the lock.
bool Fails(const char* to) {
    std::function<void()> before;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_active)
            return false;
        const fs::path target = AbsolutePath(to);
        for (Call& call : g_calls)
            if (call.into == target && ++call.seen == call.nth)
                before = call.call;
    }
    if (before)
        before();
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_active)
        return false;
    const fs::path target = AbsolutePath(to);
    bool fails = false;
    for (Rule& rule : g_rules) {
        if (rule.into != target)
            continue;
        ++rule.seen;
        fails = fails || rule.nth == 0 || rule.nth == rule.seen;
    }
    g_failed += fails ? 1 : 0;
    return fails;
}

} // namespace

FaultRename::FaultRename() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_active)
        throw std::logic_error("one FaultRename at a time");
    g_active = true;
    g_rules.clear();
    g_calls.clear();
    g_failed = 0;
}

FaultRename::~FaultRename() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_active = false;
    g_rules.clear();
    g_calls.clear();
}

void FaultRename::CallBeforeInto(const std::string& path, int nth, std::function<void()> call) {
    const fs::path into = AbsolutePath(path);
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back({into, nth, 0, std::move(call)});
}

void FaultRename::FailInto(const std::string& path, int nth) {
    const fs::path into = AbsolutePath(path);
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_rules.push_back({into, nth, 0});
}

int FaultRename::Failed() const {
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_failed;
}

} // namespace testsupport

namespace testsupport {
namespace {

// The C library's function of that name, called unless a rule fails the rename into target.
template <typename Function, typename... Args>
int RenameUnlessFailed(const char* name, const char* target, Args... args) {
    static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (Fails(target)) {
        errno = EIO;
        return -1;
    }
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(args...);
}

} // namespace
} // namespace testsupport

// Take the place of the C library's renames in the whole program (the program's own symbols
// come first), for the callers in shared libraries too.
extern "C" int rename(const char* from, const char* to) noexcept {
    return testsupport::RenameUnlessFailed<testsupport::RenameFunction>("rename", to, from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    return testsupport::RenameUnlessFailed<testsupport::RenameAtFunction>(
        "renameat", testsupport::PathBelow(toFolder, to).c_str(), fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) noexcept {
    return testsupport::RenameUnlessFailed<testsupport::RenameAt2Function>(
        "renameat2", testsupport::PathBelow(toFolder, to).c_str(), fromFolder, from, toFolder, to,
        flags);
}
