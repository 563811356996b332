/*
 * One process-wide switch decides whether the interpreter stops at statements, and the rest turns
 * a statement into text and puts it to the user. proc_show_statement renders the statement, adds
 * the folder name and passes both to proc_single_step, which asks until the answer lets the run go
 * on. The asking functions don't look at the switch themselves, so callers test
 * proc_single_step_on first. Answering "Go" turns the switch off for every session of the process.
 */
#include "types/proc_single_step.h"

#include "base/error_log.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"
#include "script/expr_symbols.h"
#include "script/vtl_db_wd.h"
#include "types/proc_run.h"
#include "types/proc_trace.h"

#include <atomic>
#include <cctype>
#include <cstdarg>

namespace {

std::atomic<int> g_singleStep{0};

// Answers of the question.
constexpr LONG kAnswerTrace = 0;
constexpr LONG kAnswerGo = 1;
constexpr LONG kAnswerEnv = 2;

// The limit counts the closing NUL, so 8192 leaves 8191 characters. It must be at least 1, as the
// unsigned subtraction would wrap at 0.
void CutTo(std::string& text, std::size_t limit) {
    if (text.size() > limit - 1)
        text.resize(limit - 1);
}

// Pairs with a precision in the format: with 50 shown, a text of 50 characters gets no dots and
// one of 51 does.
const char* More(const std::string& text, std::size_t shown) {
    return text.size() > shown ? "..." : "";
}

// if, while and until: the module path, the printed condition and its truth now.
std::string RenderLoop(VTL_DB_WD* context, const PROC_CTX& run, const ProcStatement& statement,
                       const char* format) {
    const std::string printed = proc_condition_text(run, statement.condition.c_str());
    std::string text =
        base::FormatTextF(format, context->getModuleName(), printed.c_str(), More(printed, 100));
    // The condition is evaluated afresh for the display, so after a loop's body it shows the state
    // the body left. An evaluation error also reads as "false".
    text += fun_eval(context, run.symbols, statement.condition.c_str()) == 1 ? "true" : "false";
    return text;
}

} // namespace

int proc_trace_switch(const char* text) {
    const char* p = text != nullptr ? text : "";
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // The cast keeps characters above 127 from reaching tolower as negative values, for which it
    // is undefined.
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // The flip is one atomic step, so two toggles at the same time cancel out. The tests below
    // read a further character only after the one before it matched, so they stop at the NUL: "o"
    // and "of" change nothing, while "once" counts as "on".
    if (*p == '\0')
        g_singleStep.fetch_xor(1);
    else if (lower(p[0]) == 'o' && lower(p[1]) == 'n')
        g_singleStep.store(1);
    else if (lower(p[0]) == 'o' && lower(p[1]) == 'f' && lower(p[2]) == 'f')
        g_singleStep.store(0);
    return g_singleStep.load();
}

bool proc_single_step_on() {
    // Relaxed order is enough, because no other data is published through the switch.
    return g_singleStep.load(std::memory_order_relaxed) != 0;
}

std::string proc_render_statement(VTL_DB_WD* context, const PROC_CTX& run,
                                  const ProcStatement& statement) {
    std::string text;
    switch (statement.type) {
    case kProcCall:
        text = base::FormatTextF("dbq:%s\n%.50s%s ( %.80s%s )%.20s%s;", context->getModuleName(),
                                 statement.target.c_str(), More(statement.target, 50),
                                 statement.argument.c_str(), More(statement.argument, 80),
                                 statement.text.c_str(), More(statement.text, 20));
        // The same lookup decides in the statement walk whether the target runs as a procedure or
        // goes to the function dispatch.
        if (proc_find(run, statement.target.c_str()) != nullptr)
            text += " /* Procedure */";
        break;
    case kProcBlock:
        text = "{";
        break;
    case kProcIf:
        text = RenderLoop(context, run, statement, "dbq:%s\nif ( %.120s%s ) -> ");
        break;
    case kProcWhile:
        text = RenderLoop(context, run, statement, "dbq:%s\nwhile ( %.120s%s ) -> ");
        break;
    case kProcUntil:
        text = RenderLoop(context, run, statement, "dbq:%s\nuntil ( %.100s%s ) -> ");
        break;
    case kProcReturn:
        text = statement.value.empty()
                   ? "return;"
                   : base::FormatTextF("return ( %.100s );", statement.value.c_str());
        break;
    case kProcExit:
        text = "exit;";
        break;
    case kProcContinue:
        text = "continue;";
        break;
    case kProcBreak:
        text = "break;";
        break;
    default:
        text = "???";
        break;
    }
    CutTo(text, kStatementTextLimit);
    return text;
}

void proc_single_step(VTL_DB_WD* context, const PROC_CTX& run, const char* format, ...) {
    ISession* session = run.session;
    if (session == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::string prompt = base::FormatText(format, args);
    va_end(args);
    CutTo(prompt, kPromptTextLimit);
    const std::string title = session->GetProductInfo(0);
    // Only "Env" comes round again; every other answer leaves the loop.
    for (;;) {
        const LONG answer =
            session->UIAskQuestion("Trace", "Go", "Env", prompt.c_str(), title.c_str());
        // The switch stays on, so the next statement asks again.
        if (answer == kAnswerTrace)
            return;
        if (answer == kAnswerGo) {
            g_singleStep.store(0);
            return;
        }
        // An unknown answer is reported and the run continues with the switch unchanged.
        if (answer != kAnswerEnv) {
            session->ErrorMessageF("Invalid return from ask.");
            return;
        }
        if (CPublicFuncList* functions = session->GetInternalFunctions())
            functions->Call(context, "___VTLUtility", "WriteSyspar", nullptr);
    }
}

void proc_show_statement(VTL_DB_WD* context, const PROC_CTX& run, const ProcStatement& statement) {
    const char* folder = context->getFolderName();
    const std::string rendered = proc_render_statement(context, run, statement);
    // The rendered text goes in as an argument, so percent signs in it are not read as format. It
    // may exceed the prompt's limit; the cut then takes its end and keeps the folder.
    proc_single_step(context, run, "(%s)\n%s", *folder != '\0' ? folder : "??", rendered.c_str());
}
