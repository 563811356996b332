#pragma once
// A procedure module of a working-data context: loading it from its procedure file and freeing
// what the load put into the context. One thread per context.

struct VTL_DB_WD;

// Opens the procedure file of the name, reads it into the context and closes it: the read result
// (0, or the loader code of the failure), or the open's code when the file does not open.
int DbqModuleLoad(VTL_DB_WD* context, const char* fileName);
// Frees the context's symbol list, procedures and description: 0, or -1 after a 2510 line for a
// context without the tag.
int DbqModuleFree(VTL_DB_WD* context);
