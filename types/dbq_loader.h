#pragma once
// The loader of procedure files: finding and opening a ".dbq" file, reading its records into a
// working-data context (procedures, named expressions, description), its companion ".coq" file,
// the closing checks and the loader's error lines. Whatever was read before a failing record stays
// in the context. One thread per context; the process-wide symbol list is locked by its owner.

#include "types/dbq_reader.h"

#include <string>

struct ISession;
struct VTL_DB_WD;

// The name with the extension of its file-name part (the text from its last dot) replaced by the
// extension, or the extension appended when it has none.
std::string dbq_with_extension(const char* name, const char* extension);
// The path of the ".dbq" file of the name (its extension replaced, or ".dbq" appended): the
// trimmed name itself, else its file name in the current directory. Empty when the name is empty
// or no file exists.
std::string dbq_findfile(const char* name);
// Opens the file and checks its header. Sets *code (0 on success, else -2, -7, -3, -1, -4, -5,
// -8 or -6; failures are logged) and returns the reader, or null on failure. The context's module
// path becomes the found path when the file opens or cannot be opened.
DbqReader* dbq_open(VTL_DB_WD* context, const char* name, int* code);
// Reads the records that follow the header into the context until the end record (which loads
// the companion of the module path): 0, or the failing code after a 2008 line and its message.
int op2db(VTL_DB_WD* context, DbqReader* reader);
// Reads the companion ".coq" of the name into the context, or into the process-wide symbol list
// for a null context: 0, -3, -4, -7, -6, -5, -8, -2, -1, -9 or -10. Failures are logged only
// when the product's debug word is 1.
int dbq_load_coq(ISession* session, VTL_DB_WD* context, const char* name);
// Checks the current (end) record's count and offset against the file (-9, -10, else 0), then
// closes the file and frees the reader. A null reader gives 0.
int dbq_close(DbqReader* reader);
// Logs the message of a loader code from -11 to -1 with code 1; other codes are not logged. A
// null session uses the built-in texts; a null name logs as empty.
void dbq_errortext(ISession* session, int code, const char* name);
