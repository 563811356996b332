#include "platform/com/object_handles.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace platform::com {
namespace {

struct Registration {
    void* object;
    const char* kind;
};

std::mutex g_lock;
std::unordered_map<LONG, Registration> g_handles; // guarded by g_lock
LONG g_last = 0;                                  // guarded by g_lock

} // namespace

LONG RegisterObjectHandle(void* object, const char* kind) {
    std::lock_guard<std::mutex> guard(g_lock);
    do {
        g_last = g_last == std::numeric_limits<LONG>::max() ? 1 : g_last + 1;
    } while (g_handles.contains(g_last));
    g_handles.emplace(g_last, Registration{object, kind});
    return g_last;
}

void RevokeObjectHandle(LONG handle) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_handles.erase(handle);
}

void* ResolveObjectHandle(LONG handle, const char* kind) {
    std::lock_guard<std::mutex> guard(g_lock);
    const auto found = g_handles.find(handle);
    if (found == g_handles.end() || kind == nullptr || std::strcmp(found->second.kind, kind) != 0)
        return nullptr;
    return found->second.object;
}

LONG FindObjectHandle(const void* object, const char* kind) {
    std::lock_guard<std::mutex> guard(g_lock);
    LONG found = 0;
    for (const auto& [handle, registration] : g_handles)
        if (registration.object == object && kind != nullptr &&
            std::strcmp(registration.kind, kind) == 0 && (found == 0 || handle < found))
            found = handle;
    return found;
}

} // namespace platform::com
