#pragma once
// The interpreter's trace lines in the error log (code 5162), written while the session's test
// mask holds the bits 0x20, 0x8 and 0x4, and the printed form of a condition that the trace and
// the single step show. Stateless; the run's thread.

#include "types/proc_ctx.h"

#include <string>

struct VTL_DB_WD;

// Whether the run's session asks for the trace lines.
bool proc_log_on(const PROC_CTX& run);
// A statement's line: the keyword; with a condition name (null: none) the condition's printed
// text in parentheses (cut to 100 characters, "..." behind a longer one); with a truth text
// (null: none) " -> " and it.
void proc_log_statement(VTL_DB_WD* context, const PROC_CTX& run, const char* keyword,
                        const char* condition, const char* truth);
// The line of a return or an exit with its value.
void proc_log_result(VTL_DB_WD* context, const PROC_CTX& run, const char* keyword, int value);
// The printed expression of the run's condition entry (the text behind "name="), or the name
// itself when it cannot be printed.
std::string proc_condition_text(const PROC_CTX& run, const char* name);
