#pragma once
// PROC_CALLSTACK, the session's record of procedure runs in progress: the nesting level of runs
// and guarded function calls, the exit request that an exit statement carries out through nested
// runs, the stacks of the "arg=" and "txt=" values of the procedures in progress, and their
// count. One per session, used on the session's calling thread only (no lock). PROC_CALLGUARD
// enters and leaves it around a scope.

#include "base/stack.h"

struct ISession;

class PROC_CALLSTACK {
public:
    // The most procedures that may be in progress in one session at a time.
    static constexpr int kMaxProcedures = 256;

    explicit PROC_CALLSTACK(ISession* session);
    ~PROC_CALLSTACK();
    PROC_CALLSTACK(const PROC_CALLSTACK&) = delete;
    PROC_CALLSTACK& operator=(const PROC_CALLSTACK&) = delete;

    // One level deeper (an outermost entry clears the exit flag): the new level.
    int Enter();
    // One level back: the new level.
    int Leave();
    // Sets the exit flag: 1.
    int Exit();
    int GetLevel() const { return m_level; }
    int GetExitFlag() const { return m_exitFlag; }

    // Pushes "arg=" and "txt=" with the values (null as empty; "$" references expanded by the
    // session's environment, the argument's only when it is not data already) and sets each new
    // top into the session's environment. PopArgs takes them off again and sets the values below
    // (empty ones when none are left).
    void PushArgs(const char* argument, const char* text, bool argumentIsData);
    void PopArgs();

    // Counts a procedure as in progress: false (nothing counted) when kMaxProcedures already are.
    bool BeginProcedure();
    void EndProcedure();

private:
    // The trace line of the level's changes, when the session's test mask asks for it.
    void Trace(const char* prefix, char sign) const;
    void Push(StackHeader& stack, const char* prefix, const char* value, bool expand);
    void Pop(StackHeader& stack, const char* emptyValue);
    void SetTop(StackHeader& stack, const char* emptyValue);

    ISession* m_session;
    StackHeader m_argStack;
    StackHeader m_txtStack;
    int m_level = 0;
    int m_exitFlag = 0;
    int m_procedures = 0;
};

// Enters the call stack for the guard's lifetime.
class PROC_CALLGUARD {
public:
    explicit PROC_CALLGUARD(PROC_CALLSTACK& stack) : m_stack(stack) { m_stack.Enter(); }
    ~PROC_CALLGUARD() { m_stack.Leave(); }
    PROC_CALLGUARD(const PROC_CALLGUARD&) = delete;
    PROC_CALLGUARD& operator=(const PROC_CALLGUARD&) = delete;

private:
    PROC_CALLSTACK& m_stack;
};
