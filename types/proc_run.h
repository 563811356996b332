#pragma once
// The procedure interpreter: runs the procedures that a procedure file loaded into a working-data
// context, statement by statement, with results in the session variable Errorlevel and each
// procedure's argument and text in the session variables arg and txt. Runs happen on the
// session's calling thread; the session's PROC_CALLSTACK counts them.

#include "types/proc_ctx.h"
#include "types/procedure_list.h"

struct VTL_DB_WD;

// Whether the context carries the tag and its module has a procedure that the name calls.
bool proc_isprocedure(void* context, const char* name);
// Runs the procedure that the name calls: its result; 255 (nothing run) while an exit of an
// enclosing run is pending; -99 when the module has no such procedure; 0 for a context without
// the tag or without a session.
int proc_run(void* context, const char* name, const char* argument, const char* text);
// The first procedure of the run's module whose name equals, without regard to case, the leading
// identifier of the call text (a letter, then letters, digits and '_'): "Calc(1)" and "calc rest"
// find CALC, never CALCX. Null for an empty call text, one that begins with no letter, or none.
const Procedure* proc_find(const PROC_CTX& run, const char* callText);
// Runs one procedure with its argument and text: the result of its statements; -99 for a null
// procedure; 255, with the run ended as an exit ends it, when the session has
// PROC_CALLSTACK::kMaxProcedures procedures in progress already.
int proc_call(VTL_DB_WD* context, PROC_CTX& run, const Procedure* procedure, const char* argument,
              const char* text);
// The statement walk: a list gives the result of its last statement run (0 for none); a null
// statement gives 0. inLoop is 1 inside a loop's body (where break and continue act), else 0.
int process_statementlist(VTL_DB_WD* context, PROC_CTX& run, const ProcStatementList& list,
                          int inLoop);
int process_statement(VTL_DB_WD* context, PROC_CTX& run, const ProcStatement* statement,
                      int inLoop);
// Ends the run as an exit statement ends it: the call stack's exit flag (which also ends the
// runs that called this one through functions), the run's exit flag and Errorlevel 255; 255.
int proc_exit(PROC_CTX& run);
// Writes Errorlevel from the value text: nothing for null or a context without the tag or a
// session, 0 for an empty text, else the leading number of the text after its "@", "#" and "$"
// references were substituted through the context (0 when that leaves nothing). Returns
// Errorlevel as it stands afterwards.
int proc_setreturnvalue(void* context, const char* value);
// Errorlevel as a number; 0 when it is empty or unset.
int proc_geterrorlevel(void* context);
