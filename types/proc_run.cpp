// Running procedures: the run of a module's procedure, the lookup of a call text, one
// procedure's frame (its arg and txt values and its place among the procedures in progress) and
// the session variable Errorlevel that carries results.
#include "types/proc_run.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/session.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "types/proc_callstack.h"
#include "types/proc_single_step.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr int kUnknownProcedure = -99;
constexpr int kExitLevel = 255;

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsIdentifierChar(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A procedure's frame, made once the procedure was counted as in progress: its argument and
// text on the session's stacks for as long as it runs, the run's return, continue and break
// flags cleared on entry and on leaving, and the count given back at its end.
class ProcedureFrame {
public:
    ProcedureFrame(PROC_CTX& run, PROC_CALLSTACK& stack, const char* argument, const char* text,
                   bool argumentIsData)
        : m_run(run), m_stack(stack) {
        ClearFlags();
        m_stack.PushArgs(argument, text, argumentIsData);
    }
    ~ProcedureFrame() {
        m_stack.PopArgs();
        m_stack.EndProcedure();
        ClearFlags();
    }
    ProcedureFrame(const ProcedureFrame&) = delete;
    ProcedureFrame& operator=(const ProcedureFrame&) = delete;

private:
    void ClearFlags() { m_run.returnFlag = m_run.continueFlag = m_run.breakFlag = 0; }

    PROC_CTX& m_run;
    PROC_CALLSTACK& m_stack;
};

// The number at the start of the text after its "@", "#" and "$" references were substituted
// through the context. A substitution that produces nothing gives no text: the number 0.
int SubstitutedNumber(VTL_DB_WD* context, const char* value) {
    char* substituted = heap_text_failure_as_none(context->substitute(value));
    const int number = substituted != nullptr ? bounded_atoi(substituted) : 0;
    mem_free(substituted);
    return number;
}

} // namespace

const Procedure* proc_find(const PROC_CTX& run, const char* callText) {
    if (callText == nullptr || !IsLetter(*callText) || run.procedures == nullptr)
        return nullptr;
    std::size_t length = 1;
    while (IsIdentifierChar(callText[length]))
        ++length;
    for (const Procedure& procedure : run.procedures->procedures) {
        if (procedure.name.size() == length &&
            strncasecmp(procedure.name.c_str(), callText, length) == 0)
            return &procedure;
    }
    return nullptr;
}

bool proc_isprocedure(void* context, const char* name) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return false;
    const PROC_CTX run(wd->symbols, wd->procedures, wd->getCU());
    return proc_find(run, name) != nullptr;
}

int proc_run(void* context, const char* name, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = wd != nullptr ? wd->getCU() : nullptr;
    PROC_CALLSTACK* stack = session != nullptr ? session->GetProcCallStack() : nullptr;
    if (stack == nullptr)
        return 0;
    const PROC_CALLGUARD guard(*stack);
    if (stack->GetExitFlag() != 0)
        return kExitLevel;
    PROC_CTX run(wd->symbols, wd->procedures, session);
    return proc_call(wd, run, proc_find(run, name), argument, text);
}

int proc_call(VTL_DB_WD* context, PROC_CTX& run, const Procedure* procedure, const char* argument,
              const char* text) {
    if (procedure == nullptr)
        return kUnknownProcedure;
    PROC_CALLSTACK& stack = *run.session->GetProcCallStack();
    if (!stack.BeginProcedure()) {
        // A procedure that calls itself without end stops here, as an exit would stop it.
        errplog(5155, "Procedure \"%s\" not called: %d procedures in progress",
                procedure->name.c_str(), PROC_CALLSTACK::kMaxProcedures);
        return proc_exit(run);
    }
    // An argument handed over as data is this procedure's alone: the calls its statements make
    // hand over arguments that they composed themselves.
    const bool argumentIsData =
        context != nullptr && (context->callFlags & CPublicFuncVTL::kModeArgumentIsData) != 0;
    if (context != nullptr)
        context->callFlags &= ~CPublicFuncVTL::kModeArgumentIsData;
    const ProcedureFrame frame(run, stack, argument, text, argumentIsData);
    if (proc_single_step_on())
        proc_single_step(context, run, "%s %s", "procedure", procedure->name.c_str());
    const int result = process_statementlist(context, run, procedure->statements, 0);
    if (proc_single_step_on())
        proc_single_step(context, run, "%s /* %s */", "endproc", procedure->name.c_str());
    return result;
}

int proc_exit(PROC_CTX& run) {
    run.session->GetProcCallStack()->Exit();
    run.exitFlag = 1;
    run.session->GetEnvironment().putLong("Errorlevel", kExitLevel);
    return kExitLevel;
}

int proc_setreturnvalue(void* context, const char* value) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (value == nullptr || wd == nullptr || wd->getCU() == nullptr)
        return proc_geterrorlevel(context);
    int number = 0;
    if (std::strpbrk(value, "@#$") != nullptr) {
        number = SubstitutedNumber(wd, value);
    } else {
        while (IsSpace(*value))
            ++value;
        number = bounded_atoi(value);
    }
    if (wd->getCU()->GetEnvironment().putLong("Errorlevel", number) == 0)
        return number;
    // A read-only Errorlevel keeps its value.
    return proc_geterrorlevel(context);
}

int proc_geterrorlevel(void* context) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || wd->getCU() == nullptr)
        return 0;
    return wd->getCU()->GetEnvironment().getInt("Errorlevel", 0);
}
