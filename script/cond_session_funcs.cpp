// The session functions of the general table: record rights, public-function calls, history
// values, the session's last started process, its groups and the client's break-enumeration
// dialog.
#include "base/number_text.h"
#include "interfaces/session.h"
#include "platform/os/wait_result.h"
#include "script/cond_arg_text.h"
#include "script/cond_general_handlers.h"
#include "script/expr_error.h"
#include "script/last_created_process.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

namespace script::general {

namespace {

constexpr char kBreakEnumCommand[] = "ShowBreakEnumDialog";
// What a pumping wait for the last started process waits when asked whether it still runs.
constexpr DWORD kRunningProbeMs = 5;

// Null both when the state has no tagged context and when that context has no session; callers
// treat the two cases alike.
ISession* session_of(EvalState* state) {
    VTL_DB_WD* context = builtin_context(state);
    return context != nullptr ? context->getCU() : nullptr;
}

// Whether the record of the tagged context holds the rights the argument's string value names.
template <class Test> int rights_test(EvalState* state, const ExprNode* rights, Test test) {
    // The letters are evaluated even when there is no context. A missing value or context skips
    // the test and gives FALSE without an error code; otherwise a nonzero number from the test
    // means that the rights are held.
    const std::optional<std::string> letters = cond_string_value(state, rights, false);
    VTL_DB_WD* context = builtin_context(state);
    const bool held = letters && context != nullptr && test(*context, letters->c_str()) != 0;
    return state->setResultBool(state, held ? 1 : 0);
}

// The answer of the client's break-enumeration dialog to the argument; 0 without a session.
LONG ask_break_dialog(EvalState* state, const char* argument, ISession*& session) {
    // The session goes back to the caller before the null check, so that isBreakEnum can tell a 0
    // from the dialog from a 0 for want of a session.
    session = session_of(state);
    if (session == nullptr)
        return 0;
    return session->UICommand(nullptr, nullptr, nullptr, kBreakEnumCommand, argument);
}

} // namespace

// Differs from crstatic only in the test: this one asks the context for element rights, crstatic
// for type rights.
int CR(EvalState* state, const ExprNode* rights) {
    return rights_test(state, rights, [](VTL_DB_WD& context, const char* letters) {
        return context.hasElementRights(letters);
    });
}

int crstatic(EvalState* state, const ExprNode* rights) {
    return rights_test(state, rights, [](VTL_DB_WD& context, const char* letters) {
        return context.hasTypeRights(letters);
    });
}

// Calls a public function by name through the callback block, then gives the string value of the
// third argument as the result. The function's own return value is dropped. Without a name or an
// argument text it returns 2 before calling anything and sets no result.
int calldbpproc(EvalState* state, const ExprNode* function, const ExprNode* argument,
                const ExprNode* result) {
    const char* name = cond_own_text(state, function);
    const char* text = cond_own_text(state, argument);
    if (name == nullptr || text == nullptr)
        return 2;
    if (state->block.callFunction != nullptr)
        state->block.callFunction(state->block.context, name, text, "");
    // Evaluated after the call on purpose: an expression that reads something the function changes
    // would otherwise give the old value. A missing or empty value is reported as "!", so the
    // result text is never empty.
    const std::optional<std::string> value = cond_string_value(state, result, false);
    const std::string answer = value && !value->empty() ? *value : "!";
    return state->setResultString(state, answer.c_str(), static_cast<int>(answer.size()));
}

// Builds a request text and lets the normal evaluation answer it. Position 3 with the expression
// text X gives "#(GetHisAt 3 X)". The expression goes in as its own text, not as its value, so
// that it is evaluated as part of the request.
int gethisat(EvalState* state, const ExprNode* position, const ExprNode* expression) {
    const char* own = cond_own_text(state, expression);
    if (own == nullptr)
        return 2;
    const std::string request =
        "#(GetHisAt " + std::to_string(state->getInt(state, position)) + " " + own + ")";
    // The temporary node belongs to this function. It can be freed right after the evaluation
    // because value is a string of its own, and it must be freed before the result is set, as the
    // return follows directly.
    ExprNode* node = expr_newtext(kExprString, request.c_str(), request.size());
    if (node == nullptr)
        return kExprOutOfMemory;
    const std::optional<std::string> value = cond_string_value(state, node, false);
    expr_freenode(node);
    const std::string answer = value && !value->empty() ? *value : "!";
    return state->setResultString(state, answer.c_str(), static_cast<int>(answer.size()));
}

int LastCreatedProcessRunning(EvalState* state) {
    ISession* session = session_of(state);
    LastCreatedProcess* process = session != nullptr ? session->GetLastCreatedProcess() : nullptr;
    // A return of 1 from WaitWhileRunning counts as still running. The short probe keeps the
    // question from blocking for long; without a process the answer is FALSE.
    const bool running =
        process != nullptr && process->WaitWhileRunning(kRunningProbeMs, true) == 1;
    return state->setResultBool(state, running ? 1 : 0);
}

// Takes the time as a number or as text. The starting value -1 stays when a string argument has no
// value, and such a call then waits without limit, just like one with a negative number.
int LastCreatedProcessWait(EvalState* state, const ExprNode* milliseconds) {
    std::int32_t wait = -1;
    if (state->isString(state, milliseconds)) {
        const std::optional<std::string> value = cond_string_value(state, milliseconds, false);
        if (value)
            wait = bounded_atoi(value->c_str());
    } else {
        wait = state->getLong(state, milliseconds);
    }
    ISession* session = session_of(state);
    LastCreatedProcess* process = session != nullptr ? session->GetLastCreatedProcess() : nullptr;
    // With no process there is nothing to wait for, which counts as ended: TRUE here, where
    // LastCreatedProcessRunning says FALSE.
    if (process == nullptr)
        return state->setResultBool(state, 1);
    // A negative time waits until the process ends.
    const DWORD timeout = wait < 0 ? INFINITE : static_cast<DWORD>(wait);
    // The reverse of the running test: a process still running when the time is up gives FALSE,
    // any other outcome TRUE.
    return state->setResultBool(state, process->WaitWhileRunning(timeout, true) == 1 ? 0 : 1);
}

// An argument that is not a string is an error with FALSE as the result; a string without a value,
// or a missing session, gives a plain FALSE with no error.
int isMemberOfGroup(EvalState* state, const ExprNode* groups) {
    if (!state->isString(state, groups)) {
        state->setResultBool(state, 0);
        return kExprInvalidArgument;
    }
    const std::optional<std::string> names = cond_string_value(state, groups, false);
    ISession* session = session_of(state);
    const bool member = names && session != nullptr && session->IsInGroup(names->c_str());
    return state->setResultBool(state, member ? 1 : 0);
}

// Besides answering, this stores the state in the session, so a call has an effect beyond its
// result. BreakEnumDialogVisible asks the same dialog but leaves the session unchanged.
int isBreakEnum(EvalState* state) {
    ISession* session = nullptr;
    const bool stop = ask_break_dialog(state, "-checkstate", session) != 0;
    if (session != nullptr)
        session->SetBreakEnum(stop ? 1 : 0);
    return state->setResultBool(state, stop ? 1 : 0);
}

int BreakEnumDialogVisible(EvalState* state) {
    ISession* session = nullptr;
    return state->setResultBool(state, ask_break_dialog(state, "-isvisible", session) != 0);
}

} // namespace script::general
