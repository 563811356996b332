// The statement walk of the procedure interpreter: statement lists, and each of the nine
// statement kinds with its trace lines and single-step questions.
#include "base/error_log.h"
#include "interfaces/session.h"
#include "script/expr_symbols.h"
#include "script/vtl_db_wd.h"
#include "types/proc_callstack.h"
#include "types/proc_run.h"
#include "types/proc_single_step.h"
#include "types/proc_trace.h"

namespace {

// fun_eval's answer for a true condition; anything else (false, an error) is not true.
constexpr int kConditionTrue = 1;
// Tested by until alone, which goes round again only on exactly this value.
constexpr int kConditionFalse = 0;

// A text operand for a function call: an absent one (empty) as null.
const char* Operand(const std::string& text) {
    // The pointer refers to the statement's own string and is valid only while that string stays
    // unchanged.
    return text.empty() ? nullptr : text.c_str();
}

int Condition(VTL_DB_WD* context, const PROC_CTX& run, const ProcStatement& statement) {
    return fun_eval(context, run.symbols, statement.condition.c_str());
}

void Show(VTL_DB_WD* context, const PROC_CTX& run, const ProcStatement& statement) {
    if (proc_single_step_on())
        proc_show_statement(context, run, statement);
}

// The continue flag is left out on purpose: it ends one pass of a loop, not the loop, and the
// loops clear it after each pass.
bool Ended(const PROC_CTX& run) {
    return run.returnFlag != 0 || run.exitFlag != 0 || run.breakFlag != 0;
}

int Call(VTL_DB_WD* context, PROC_CTX& run, const ProcStatement& statement) {
    // Procedures come first, so one in the module hides a function of the same name. proc_call
    // asks its own single-step questions, which is why this path returns without Show.
    if (const Procedure* procedure = proc_find(run, statement.target.c_str()))
        return proc_call(context, run, procedure, Operand(statement.argument),
                         Operand(statement.text));
    PROC_CALLSTACK& stack = *run.session->GetProcCallStack();
    // Keeps the level above 0 while the function runs. A proc_run inside it is then no outermost
    // entry and leaves the exit flag standing for the test below.
    const PROC_CALLGUARD guard(stack);
    int result = run.session->DispatchFunction(
        context, statement.target.c_str(), Operand(statement.argument), Operand(statement.text));
    // An exit in a procedure that the function ran ends this run too.
    if (stack.GetExitFlag() != 0)
        result = proc_exit(run);
    Show(context, run, statement);
    return result;
}

// inLoop is handed on to both branches, so a break or continue inside an if acts on the loop
// around it.
int If(VTL_DB_WD* context, PROC_CTX& run, const ProcStatement& statement, int inLoop) {
    const char* condition = statement.condition.c_str();
    int result;
    if (Condition(context, run, statement) == kConditionTrue) {
        proc_log_statement(context, run, "if", condition, "TRUE");
        result = process_statementlist(context, run, statement.body, inLoop);
    } else {
        proc_log_statement(context, run, "if", condition, "FALSE");
        result = process_statementlist(context, run, statement.elseBody, inLoop);
    }
    proc_log_statement(context, run, "ende if", nullptr, nullptr);
    Show(context, run, statement);
    return result;
}

int While(VTL_DB_WD* context, PROC_CTX& run, const ProcStatement& statement) {
    const char* condition = statement.condition.c_str();
    run.continueFlag = run.breakFlag = 0;
    // The result if the body never runs: Errorlevel as it stands, not 0.
    int result = proc_geterrorlevel(context);
    proc_log_statement(context, run, "while", condition, nullptr);
    // The flags are tested first, so the condition is not evaluated again after a break, return or
    // exit.
    while (!Ended(run) && Condition(context, run, statement) == kConditionTrue) {
        proc_log_statement(context, run, "// while", condition, "TRUE");
        result = process_statementlist(context, run, statement.body, 1);
        // A continue has done its work once the body's list stopped; left set, it would stop the
        // next pass before its first statement.
        run.continueFlag = 0;
        if (!Ended(run))
            Show(context, run, statement);
    }
    proc_log_statement(context, run, "ende of while", nullptr, nullptr);
    // The break belonged to this loop. Clearing it lets an enclosing loop go on, while the return
    // and exit flags stay set to end the outer lists too.
    run.breakFlag = 0;
    Show(context, run, statement);
    return result;
}

int Until(VTL_DB_WD* context, PROC_CTX& run, const ProcStatement& statement) {
    const char* condition = statement.condition.c_str();
    run.continueFlag = run.breakFlag = 0;
    int result = proc_geterrorlevel(context);
    proc_log_statement(context, run, "until", condition, nullptr);
    // The body runs before the first test, so at least one pass is started. The "FALSE" line is
    // written from the second pass on, since only a condition of 0 leads there.
    for (bool first = true;; first = false) {
        if (!first)
            proc_log_statement(context, run, "//until", condition, "FALSE");
        result = process_statementlist(context, run, statement.body, 1);
        run.continueFlag = 0;
        if (Ended(run))
            break;
        Show(context, run, statement);
        // An evaluation error, neither 0 nor 1, ends the loop just as true does. While stops on an
        // error as well, because it goes on only for 1, so a failing condition can't keep either
        // loop running.
        if (Condition(context, run, statement) != kConditionFalse)
            break;
    }
    proc_log_statement(context, run, "ende of until", nullptr, nullptr);
    run.breakFlag = 0;
    Show(context, run, statement);
    return result;
}

// "return 7" writes 7 to Errorlevel and gives 7; without a value the current Errorlevel is the
// result. If the write is refused, the value that Errorlevel kept is returned.
int Return(VTL_DB_WD* context, PROC_CTX& run, const ProcStatement& statement) {
    const int level = statement.value.empty()
                          ? proc_geterrorlevel(context)
                          : proc_setreturnvalue(context, statement.value.c_str());
    proc_log_result(context, run, "return", level);
    // Stops the lists up to the procedure's own; proc_call's frame clears the flag on leaving, so
    // the caller carries on after its call.
    run.returnFlag = 1;
    return level;
}

} // namespace

int process_statementlist(VTL_DB_WD* context, PROC_CTX& run, const ProcStatementList& list,
                          int inLoop) {
    int result = 0;
    for (const ProcStatement& statement : list) {
        // Tested before each statement, so a flag set by one statement skips the rest of the list,
        // and the result is that of the statement that set it.
        if (run.returnFlag != 0 || run.exitFlag != 0)
            break;
        if (inLoop != 0 && (run.breakFlag != 0 || run.continueFlag != 0))
            break;
        // A statement may leave another element active. The one from before is put back, so that
        // the next statement works on the same element.
        CModuleContainer* active = context->GetActElement();
        result = process_statement(context, run, &statement, inLoop);
        if (context->GetActElement() != active) {
            errplog(50000, "dbq:%s: process_statementlist() different Kontext! ",
                    context->getModuleName());
            context->SetActElement(active);
        }
    }
    return result;
}

int process_statement(VTL_DB_WD* context, PROC_CTX& run, const ProcStatement* statement,
                      int inLoop) {
    if (statement == nullptr)
        return 0;
    Show(context, run, *statement);
    switch (statement->type) {
    case kProcCall:
        return Call(context, run, *statement);
    case kProcBlock: {
        // A block is no loop of its own and passes inLoop through, so a break in it reaches the
        // loop outside.
        const int result = process_statementlist(context, run, statement->body, inLoop);
        Show(context, run, *statement);
        return result;
    }
    case kProcIf:
        return If(context, run, *statement, inLoop);
    case kProcWhile:
        return While(context, run, *statement);
    case kProcUntil:
        return Until(context, run, *statement);
    case kProcReturn:
        return Return(context, run, *statement);
    case kProcExit: {
        // Sets Errorlevel to 255 and the flags that end this run and the enclosing ones; the lists
        // notice them before their next statement.
        const int level = proc_exit(run);
        proc_log_result(context, run, "exit", level);
        return level;
    }
    // Outside a loop no flag is set, so the statement is only traced and the list goes on. The
    // result is the current Errorlevel, as for break.
    case kProcContinue:
        if (inLoop != 0)
            run.continueFlag = 1;
        proc_log_statement(context, run, "continue", nullptr, nullptr);
        return proc_geterrorlevel(context);
    case kProcBreak:
        if (inLoop != 0)
            run.breakFlag = 1;
        proc_log_statement(context, run, "break", nullptr, nullptr);
        return proc_geterrorlevel(context);
    // An unknown kind does nothing and leaves Errorlevel as the result.
    default:
        return proc_geterrorlevel(context);
    }
}
