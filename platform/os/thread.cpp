#include "platform/os/thread.h"

#include <atomic>
#include <pthread.h>
#include <unistd.h>

namespace {

// Raised in every forked child, so that the cached ids of the parent are asked again there.
std::atomic<unsigned> g_forkGeneration{1};

void OnForkChild() {
    g_forkGeneration.fetch_add(1, std::memory_order_relaxed);
}

const bool g_forkHandlerInstalled = pthread_atfork(nullptr, nullptr, OnForkChild) == 0;

} // namespace

DWORD GetCurrentThreadId() {
    struct Cached {
        unsigned generation = 0;
        DWORD id = 0;
    };
    thread_local Cached cached;
    const unsigned generation = g_forkGeneration.load(std::memory_order_relaxed);
    if (cached.generation != generation || !g_forkHandlerInstalled)
        cached = {generation, static_cast<DWORD>(gettid())};
    return cached.id;
}

DWORD GetCurrentProcessId() {
    static std::atomic<unsigned> cachedGeneration{0};
    static std::atomic<DWORD> cachedId{0};
    const unsigned generation = g_forkGeneration.load(std::memory_order_relaxed);
    if (cachedGeneration.load(std::memory_order_acquire) != generation || !g_forkHandlerInstalled) {
        cachedId.store(static_cast<DWORD>(getpid()), std::memory_order_relaxed);
        cachedGeneration.store(generation, std::memory_order_release);
    }
    return cachedId.load(std::memory_order_relaxed);
}
