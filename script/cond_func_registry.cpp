/*
 * Keeps the condition functions in one list that is created on first use and shared by all
 * threads. Registration checks its input, then appends under the exclusive lock; lookup searches
 * under the shared lock and hands out an index, which condfunc_nargs and condfunc_handler turn
 * into the count and the pointer. Since entries are only appended until the list is emptied at
 * exit, an index keeps its meaning. The first match wins, so the order of registration matters.
 */
#include "script/cond_func_registry.h"

#include "base/exit_handlers.h"
#include "script/expr_report.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <shared_mutex>

namespace {

constexpr int kMaxArguments = 3;
// With its terminator a name of this length takes 63 bytes, which fits the 64 of
// CondFuncEntry::name.
constexpr std::size_t kMaxNameLength = 62;

struct Registry {
    std::shared_mutex mutex;
    std::deque<CondFuncEntry> entries; // mutex; a deque never moves what it holds
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// For "ab" this gives 2 * 97 + 98 = 292. The sum wraps at 32 bits and different names can collide,
// so a match is always confirmed with strcmp.
std::uint32_t name_hash(const char* name) {
    std::uint32_t hash = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        hash = 2 * hash + *p;
    return hash;
}

// Control characters count as blank too: one byte above the space character makes a name usable.
bool blank_name(const char* name) {
    if (name == nullptr)
        return true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        if (*p > ' ')
            return false;
    }
    return true;
}

void register_table(std::span<const CondFuncDef> table) {
    for (const CondFuncDef& def : table)
        condfunc_register(def.name, def.nargs, def.handler);
}

} // namespace

int condfunc_register(const char* name, int nargs, CondFuncHandler handler) {
    if (handler == nullptr)
        return -1;
    if (blank_name(name))
        return -2;
    if (nargs < 0 || nargs > kMaxArguments)
        return -3;
    const std::size_t length = std::strlen(name);
    if (length > kMaxNameLength)
        return -4;
    CondFuncEntry entry{nargs, handler, name_hash(name), {}};
    std::memcpy(entry.name, name, length + 1);

    Registry& reg = registry();
    // Registered after the registry is made, so that it runs before the registry goes.
    static std::once_flag exitRegistration;
    std::call_once(exitRegistration, [] { atexit_register(condfunc_free); });
    std::unique_lock lock(reg.mutex);
    // Only an exact repeat is dropped. The same name and count with another handler is appended,
    // but condfunc_lookup keeps finding the earlier entry.
    for (const CondFuncEntry& present : reg.entries) {
        if (present.hash == entry.hash && present.nargs == nargs && present.handler == handler &&
            std::strcmp(present.name, name) == 0)
            return 0;
    }
    reg.entries.push_back(entry);
    return 0;
}

int condfunc_lookup(const char* name, int nargs) {
    if (name == nullptr)
        return -1;
    const std::uint32_t hash = name_hash(name);
    Registry& reg = registry();
    std::shared_lock lock(reg.mutex);
    for (std::size_t i = 0; i < reg.entries.size(); ++i) {
        const CondFuncEntry& entry = reg.entries[i];
        if (entry.hash == hash && (nargs == -1 || entry.nargs == nargs) &&
            std::strcmp(entry.name, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int condfunc_nargs(int index) {
    Registry& reg = registry();
    std::shared_lock lock(reg.mutex);
    // The range is tested under the lock, because another thread may be appending.
    if (index < 0 || static_cast<std::size_t>(index) >= reg.entries.size())
        return -1;
    return reg.entries[static_cast<std::size_t>(index)].nargs;
}

CondFuncHandler condfunc_handler(int index) {
    Registry& reg = registry();
    std::shared_lock lock(reg.mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= reg.entries.size())
        return nullptr;
    return reg.entries[static_cast<std::size_t>(index)].handler;
}

void condfunc_dump(std::FILE* stream) {
    if (stream == nullptr)
        return;
    std::fputs("\ncondition/expression functions\n", stream);
    Registry& reg = registry();
    std::shared_lock lock(reg.mutex);
    for (const CondFuncEntry& entry : reg.entries) {
        std::fprintf(stream, "%s(", entry.name);
        for (int i = 1; i <= entry.nargs; ++i)
            std::fprintf(stream, "%sarg%d", i == 1 ? "" : ", ", i);
        std::fputs(")\n", stream);
    }
}

// After this, indexes handed out earlier answer -1 or null, and the built-in tables don't return,
// as their once flag stays set.
void condfunc_free() {
    Registry& reg = registry();
    std::unique_lock lock(reg.mutex);
    reg.entries.clear();
}

// Later callers pass through at once, and concurrent ones wait until the tables are complete.
void condfunc_register_builtins() {
    static std::once_flag once;
    std::call_once(once, [] {
        condfunc_register("TRACE", 1, cond_handler(expr_builtin_trace));
        register_table(condfunc_general_table());
        register_table(condfunc_context_table());
        register_table(condfunc_field_table());
    });
}

VTL_DB_WD* builtin_context(EvalState* state) {
    return state != nullptr ? as_vtl_db_wd(state->block.context) : nullptr;
}
