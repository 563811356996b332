#pragma once
// The calls of a function module into its plug-in library's function table: loading, finding,
// calling, checking, printing and freeing. Loading finds the library (after the ".dll" to ".so"
// name rule) as the name itself, along the session variable VTLDLLPath (";" separated), then
// along PATH, loads it, asks its export "QEL_Identify" for its functions and registers them:
// public functions into the table, condition functions with the expression language. Used on
// the module's session thread.

#include <cstdio>

class CPublicFuncList;
struct ISession;
struct VTL_DB_WD;

// The library's function table (a CDllPublicFuncList; the caller owns it: dllmodule_free), also
// when it registered nothing; null when the library is not found (an 8000 line only when the
// session's trace mask is set), does not load, has no identify export, its identify throws or
// gives no table (8000 lines). A descriptor naming a missing export is skipped (8002).
CPublicFuncList* dllmodule_load(const char* name, ISession* session);
// Deletes the table when there is one.
void dllmodule_free(CPublicFuncList* list);
// False for a null table, a blank name or a length of 0; else whether the table knows the name.
bool dllmodule_findfunc(CPublicFuncList* list, const char* name, int length);
// -1 for a null table, a blank name or a length of 0; else the table's Call.
int dllmodule_callfunc(CPublicFuncList* list, VTL_DB_WD* context, const char* name, int length,
                       const char* argument, const char* text);
// -117 for a null table, a blank name or a length of 0; else the table's CheckCondition.
int dllmodule_checkcond(CPublicFuncList* list, VTL_DB_WD* context, const char* name, int length,
                        const char* argument);
// The table's Print when both are given.
void dllmodule_dump(CPublicFuncList* list, std::FILE* stream);
