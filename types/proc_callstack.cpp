/*
 * Entering raises a level and leaving lowers it, while an exit request stays set until the next
 * entry from level 0, so every enclosing run can see it. Separately, each procedure puts one entry
 * on two stacks, and the top of each is copied into the session's environment. Popping copies the
 * entry below, which gives the calling procedure its own values back. Enter and Leave, PushArgs
 * and PopArgs, and a successful BeginProcedure and EndProcedure must therefore be paired.
 */
#include "types/proc_callstack.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <string>

namespace {

// The test-mask bits that together ask for the trace of the call stack's levels.
constexpr int kLevelTraceMask = 0x100 | 0x20 | 0x8 | 0x4;
// Names of the session variables are three characters long: "arg" and "txt".
constexpr int kVariableNameLength = 3;

} // namespace

PROC_CALLSTACK::PROC_CALLSTACK(ISession* session) : m_session(session) {
    stack_init(&m_argStack);
    stack_init(&m_txtStack);
}

PROC_CALLSTACK::~PROC_CALLSTACK() {
    stack_clear(&m_txtStack);
    stack_clear(&m_argStack);
}

void PROC_CALLSTACK::Trace(const char* prefix, char sign) const {
    // All four bits must be set; a test mask with only some of them traces nothing.
    if (m_session == nullptr || (m_session->GetTestMask() & kLevelTraceMask) != kLevelTraceMask)
        return;
    errplog(5155, "%slevel=%c%d,exit=%d", prefix, sign, m_level, m_exitFlag);
}

int PROC_CALLSTACK::Enter() {
    // Traced before the increment here and after the decrement in Leave, so both lines of a pair
    // show the same number: the outermost pair logs +0 and -0.
    Trace("", '+');
    // A nested entry must not clear the flag, or a pending exit would be lost before the outer
    // runs test it.
    if (m_level == 0)
        m_exitFlag = 0;
    return ++m_level;
}

int PROC_CALLSTACK::Leave() {
    --m_level;
    Trace("", '-');
    return m_level;
}

int PROC_CALLSTACK::Exit() {
    // Traced before the flag is set, so the line shows whether an exit was pending already.
    Trace("Exit() called! ", ' ');
    m_exitFlag = 1;
    return 1;
}

bool PROC_CALLSTACK::BeginProcedure() {
    if (m_procedures >= kMaxProcedures)
        return false;
    ++m_procedures;
    return true;
}

void PROC_CALLSTACK::EndProcedure() {
    if (m_procedures > 0)
        --m_procedures;
}

void PROC_CALLSTACK::SetTop(StackHeader& stack, const char* emptyValue) {
    if (m_session == nullptr)
        return;
    // Entries have the form "arg=value"; the length passed below covers the name before the equals
    // sign.
    const char* top = static_cast<const char*>(stack_top(&stack));
    // A read-only variable refuses the write and keeps its value.
    m_session->GetEnvironment().set(top != nullptr ? top : emptyValue, kVariableNameLength);
}

void PROC_CALLSTACK::Push(StackHeader& stack, const char* prefix, const char* value, bool expand) {
    std::string entry = prefix;
    if (value != nullptr && *value != '\0' && !expand) {
        entry += value;
    } else if (value != nullptr && *value != '\0') {
        // Both branches yield heap text that is released below. Without a session the value is
        // copied unexpanded, and a null result leaves the bare prefix.
        char* expanded = m_session != nullptr ? m_session->SubstituteEnv(value) : str_dup(value);
        if (expanded != nullptr)
            entry += expanded;
        mem_free(expanded);
    }
    // When the full entry can't be stored, the bare prefix is pushed in its place, so that the
    // later Pop takes off this entry and not the caller's.
    if (stack_push(&stack, entry.c_str(), -1) != 0) {
        errplog(5155, "Out of Memory");
        stack_push(&stack, prefix, -1);
    }
    SetTop(stack, prefix);
}

void PROC_CALLSTACK::Pop(StackHeader& stack, const char* emptyValue) {
    stack_pop(&stack);
    SetTop(stack, emptyValue);
}

void PROC_CALLSTACK::PushArgs(const char* argument, const char* text, bool argumentIsData) {
    Push(m_argStack, "arg=", argument, !argumentIsData);
    Push(m_txtStack, "txt=", text, true);
}

void PROC_CALLSTACK::PopArgs() {
    Pop(m_txtStack, "txt=");
    Pop(m_argStack, "arg=");
}
