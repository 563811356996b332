#include "script/expr_recursion.h"

#include "base/error_log.h"
#include "base/stack.h"
#include "script/vtl_db_wd.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

struct Slot {
    std::atomic<std::uint64_t> owner{0}; // the owning thread's number, 0 when free
    StackHeader stack{};                 // used only by the owner
};

Slot g_slots[kRecursionSlots];
std::atomic<std::uint64_t> g_nextThreadNumber{1};

thread_local const std::uint64_t t_threadNumber = g_nextThreadNumber.fetch_add(1);
thread_local int t_slot = -1;     // the slot this thread owns, -1 for none
thread_local int t_unstacked = 0; // relations open on this thread while it had no slot

// One stack entry; zero-filled before use, so that equal entries have equal bytes.
struct Entry {
    int kind;
    VTL_DB_WD* context;
    IRecordBuffer* record;
    char name[kRecursionNameLength + 1];
};

Entry make_entry(const char* name, VTL_DB_WD* context, IRecordBuffer* record, int kind) {
    Entry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.kind = kind;
    entry.context = context;
    entry.record = record;
    if (name != nullptr)
        std::strncpy(entry.name, name, kRecursionNameLength);
    return entry;
}

bool claim_slot() {
    for (int i = 0; i < kRecursionSlots; ++i) {
        std::uint64_t expected = 0;
        if (g_slots[i].owner.compare_exchange_strong(expected, t_threadNumber,
                                                     std::memory_order_acquire)) {
            stack_init(&g_slots[i].stack);
            t_slot = i;
            return true;
        }
    }
    errplog(4721, "no more free Stacks");
    return false;
}

void free_slot() {
    g_slots[t_slot].owner.store(0, std::memory_order_release);
    t_slot = -1;
}

void dump_entry(const char* label, const Entry& entry) {
    const char* mark = entry.kind == kRecursionVariable   ? "+"
                       : entry.kind == kRecursionFunction ? "F"
                                                          : "";
    if (!script::is_vtl_db_wd(entry.context)) {
        errplog(4724, "%s(%s)%1.1s %ld \"%s\"", label, "Unknown", mark, -1L, "");
        return;
    }
    errplog(4724, "%s(%s)%1.1s %ld \"%s\"", label, entry.context->getFolderName(), mark,
            static_cast<long>(reinterpret_cast<std::intptr_t>(entry.record)), entry.name);
}

int dump_stacked(const void* data, int, void* user) {
    int& position = *static_cast<int*>(user);
    dump_entry(position++ == 0 ? "StackTop" : "", *static_cast<const Entry*>(data));
    return 0;
}

} // namespace

int recstack_push(const char* name, VTL_DB_WD* context, IRecordBuffer* record, int kind) {
    if (t_slot < 0 && !claim_slot()) {
        ++t_unstacked;
        return -10;
    }
    const Entry entry = make_entry(name, context, record, kind);
    const int result = stack_push(&g_slots[t_slot].stack, &entry, sizeof entry);
    if (result != 0 && stack_top(&g_slots[t_slot].stack) == nullptr)
        free_slot();
    return result == 0 ? 0 : -1;
}

int recstack_pop() {
    if (t_slot < 0) {
        if (t_unstacked > 0)
            --t_unstacked;
        return -10;
    }
    StackHeader* stack = &g_slots[t_slot].stack;
    const int result = stack_pop(stack);
    if (stack_top(stack) == nullptr)
        free_slot();
    return result;
}

int recstack_check(const char* name, VTL_DB_WD* context, IRecordBuffer* record, int kind) {
    if (t_slot < 0)
        return t_unstacked >= kRecursionUnstackedLimit ? 1 : 0;
    const Entry entry = make_entry(name, context, record, kind);
    StackHeader* stack = &g_slots[t_slot].stack;
    if (stack_contains(stack, &entry) != 1)
        return 0;
    dump_entry("RecursionElement", entry);
    int position = 0;
    stack_foreach(stack, dump_stacked, &position);
    return 1;
}
