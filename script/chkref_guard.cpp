#include "script/chkref_guard.h"

#include "base/stack.h"

#include <cstring>

namespace {

// The running checks of this thread, made on first use and freed with the thread.
struct ThreadKeys {
    StackHeader* stack = stack_new();
    ~ThreadKeys() { stack_delete(stack); }
};

StackHeader* thread_keys() {
    thread_local ThreadKeys keys;
    return keys.stack;
}

} // namespace

std::string ChkrefGuard::Key(long recordId, const char* query, const char* condition,
                             const char* otherwise) {
    std::string key = std::to_string(recordId) + ",";
    for (const char* part : {query, condition, otherwise}) {
        const std::string text = part != nullptr ? part : "";
        if (key.size() + text.size() >= kMaxKey)
            break;
        key += text;
    }
    return key;
}

bool ChkrefGuard::Contains(const std::string& key) {
    StackHeader* stack = thread_keys();
    const auto same = [](const void* data, int size, void* user) -> int {
        const std::string& wanted = *static_cast<const std::string*>(user);
        return static_cast<std::size_t>(size) == wanted.size() &&
               std::memcmp(data, wanted.data(), wanted.size()) == 0;
    };
    return stack != nullptr && stack_foreach(stack, same, const_cast<std::string*>(&key)) == 1;
}

ChkrefGuard::ChkrefGuard(const std::string& key) {
    StackHeader* stack = thread_keys();
    m_pushed = stack != nullptr && stack_push(stack, key.c_str(), -1) == 0;
}

ChkrefGuard::~ChkrefGuard() {
    if (m_pushed)
        stack_pop(thread_keys());
}
