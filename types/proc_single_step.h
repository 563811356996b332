#pragma once
// The interactive single step of the procedure interpreter: a process-wide switch (atomic, any
// thread) and, while it is on, a question to the user before and after each statement with the
// answers "Trace" (step on), "Go" (switch the trace off) and "Env" (write the system parameters,
// then ask again). The shown texts are made per call: a statement at most
// kStatementTextLimit, a prompt at most kPromptTextLimit bytes, NUL included.

#include "types/proc_ctx.h"
#include "types/procedure_list.h"

#include <string>

struct VTL_DB_WD;

inline constexpr std::size_t kStatementTextLimit = 8192;
inline constexpr std::size_t kPromptTextLimit = 2048;

// "on" (its first two characters, case ignored, after leading white space) switches the single
// step on, "off" switches it off, an empty or blank text (or null) toggles it, any other text
// changes nothing. Returns the switch: 1 on, 0 off.
int proc_trace_switch(const char* text);
// Whether the single step is on.
bool proc_single_step_on();

// The statement as the single step shows it, cut to kStatementTextLimit - 1 bytes.
std::string proc_render_statement(VTL_DB_WD* context, const PROC_CTX& run,
                                  const ProcStatement& statement);
// Asks the user with the prompt made from the printf format and its texts (cut to
// kPromptTextLimit - 1 bytes) and acts on the answer. Nothing without a session.
void proc_single_step(VTL_DB_WD* context, const PROC_CTX& run, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Asks with the context's folder name ("??" without one) and the rendered statement.
void proc_show_statement(VTL_DB_WD* context, const PROC_CTX& run, const ProcStatement& statement);
