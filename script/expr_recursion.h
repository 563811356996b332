#pragma once
// The recursion stacks of the evaluator: 25 process-wide slots, each claimed by one thread on its
// first push (one atomic step) and freed when its stack runs empty. An entry is a relation being
// resolved: kind, context, record buffer and name (its first 188 characters); resolvers check
// for the same entry before they go deeper. A thread that finds no free slot works without a
// stack and may nest at most kRecursionUnstackedLimit relations.

struct VTL_DB_WD;
struct IRecordBuffer;

enum RecursionKind : int {
    kRecursionAttribute = 0, // attribute relations of record fields
    kRecursionVariable = 1,  // variable relations
    kRecursionFunction = 2,  // named expressions
};

inline constexpr int kRecursionSlots = 25;
inline constexpr int kRecursionNameLength = 188;
inline constexpr int kRecursionUnstackedLimit = 64;

// 0, -1 out of memory, -10 no stack (the thread's unstacked nesting then counts one up).
int recstack_push(const char* name, VTL_DB_WD* context, IRecordBuffer* record, int kind);
// 0, -4 empty, -10 no stack (the unstacked nesting counts one down).
int recstack_pop();
// 1 when the same entry is on the thread's stack (the stack is then dumped to the error log,
// 4724), or when a thread without a stack already nests kRecursionUnstackedLimit relations;
// else 0.
int recstack_check(const char* name, VTL_DB_WD* context, IRecordBuffer* record, int kind);

// Pushes in the constructor (when asked) and pops in the destructor what it pushed.
class RecursionScope {
public:
    RecursionScope(const char* name, VTL_DB_WD* context, IRecordBuffer* record, int kind) {
        m_pushed = recstack_push(name, context, record, kind) != -1;
    }
    ~RecursionScope() {
        if (m_pushed)
            recstack_pop();
    }
    RecursionScope(const RecursionScope&) = delete;
    RecursionScope& operator=(const RecursionScope&) = delete;

private:
    bool m_pushed;
};
