#include "base/exit_handlers.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

using ExitFunction = void (*)();
constexpr int kPlaces = 128;

constinit std::mutex g_exitMutex; // guards g_exitTable and g_armed
ExitFunction g_exitTable[kPlaces] = {};
bool g_armed = false;

// Runs at exit: each function once, in place order. The lock is not held while a function runs,
// so it may register further functions.
void RunExitHandlers() {
    for (int place = 0; place < kPlaces; ++place) {
        ExitFunction function = nullptr;
        {
            std::lock_guard lock(g_exitMutex);
            std::swap(function, g_exitTable[place]);
        }
        if (function)
            function();
    }
    std::lock_guard lock(g_exitMutex);
    g_armed = false;
}

} // namespace

int atexit_register(void (*function)()) {
    std::lock_guard lock(g_exitMutex);
    if (!g_armed) {
        if (std::atexit(RunExitHandlers) != 0)
            return -1;
        std::fill(std::begin(g_exitTable), std::end(g_exitTable), nullptr);
        g_armed = true;
    }
    if (!function)
        return -1;
    if (std::find(std::begin(g_exitTable), std::end(g_exitTable), function) !=
        std::end(g_exitTable))
        return 0;
    ExitFunction* free_place = std::find(std::begin(g_exitTable), std::end(g_exitTable), nullptr);
    if (free_place == std::end(g_exitTable))
        return kPlaces;
    *free_place = function;
    return 0;
}
