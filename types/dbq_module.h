#pragma once
// A procedure module of a working-data context: loading it from its procedure file, finding,
// calling, checking and listing its declared functions, and freeing what the load put into the
// context. One thread per context.

#include <cstdio>
#include <string>
#include <vector>

struct VTL_DB_WD;

// Opens the procedure file of the name, reads it into the context and closes it: the read result
// (0, or the loader code of the failure), or the open's code when the file does not open.
int DbqModuleLoad(VTL_DB_WD* context, const char* fileName);
// Frees the context's symbol list, function list, procedures and description: 0, or -1 after a
// 2510 line for a context without the tag.
int DbqModuleFree(VTL_DB_WD* context);
// Whether the module declares the function; false for a null context, no function list, an
// empty name or a length of 0.
bool DbqModuleFuncExists(VTL_DB_WD* context, const char* name, int length);
// Runs the declared function through the function list's call path: its result; -1 for a null
// context, no function list, an empty name or an unknown one.
int DbqModuleCall(VTL_DB_WD* context, const char* name, int length, const char* argument,
                  const char* text);
// The declared function's state bits; -117 in the refusal cases of DbqModuleCall.
int DbqModuleCheck(VTL_DB_WD* context, const char* name, int length, const char* argument);
// Prints the module ("DBQ:" line with its path, its description, its functions); nothing without
// a function list or stream.
void DbqModuleDump(VTL_DB_WD* context, std::FILE* stream);
// Appends the declared functions' names; nothing without a function list.
void DbqModuleCollectNames(VTL_DB_WD* context, std::vector<std::string>& names);
