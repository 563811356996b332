#pragma once
// The enumeration of a named selection: a function called once for each record of the session's
// named selection, with the record as the current record of a child of the caller's context,
// until a called function asks for a break (the session's break flag, cleared before and after).
// Runs on the calling thread of the context's session.

struct VTL_DB_WD;

// The first non-zero answer of the calls, the walk going on over every record all the same; else
// -1 (logged, 3689) when a record of the selection could not be read; else the stop value: 0 when
// the walk reached the end (also for a name that no entry has, which calls nothing), 1 when a
// break ended it. -1 when the context is not a working-data context with a session, or the name
// or the function is empty. A stopped walk is logged (3689) when the
// session's trace mask has all of 0x2C.
int call_pub_func_for_Selection(VTL_DB_WD* context, const char* name, const char* function,
                                const char* argument, const char* text);
