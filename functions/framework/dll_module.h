#pragma once
// The calls of a function module into its plug-in library's function table: loading, finding,
// calling, checking, printing and freeing. Plug-in libraries are not loaded on this platform
// yet, so dllmodule_load gives no table and the others answer as for none.

#include <cstdio>

class CPublicFuncList;
struct ISession;
struct VTL_DB_WD;

// The library's function table (the caller owns it; dllmodule_free), or null: no library is
// loaded, and one 8000 line names the library.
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
