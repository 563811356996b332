#pragma once
// The procedure records of a procedure file: a procedure header statement and the statements
// that follow it, read into the context's procedure list.

#include "types/dbq_reader.h"

struct VTL_DB_WD;

// Statement types that exist only in the file.
enum DbqStatementMark : int {
    kDbqListEnd = 64,
    kDbqEmptyStatement = 65,
    kDbqProcedureHeader = 80,
};

// Statements nested deeper than this fail their procedure.
inline constexpr int kDbqMaxNesting = 1024;

// Reads the procedure whose header record is the current record and appends it to the context's
// list: 0, -6 for a field version above 1, -2 (logged) for a header without a name and for a
// statement list that cannot be read, -5, -1. A failed procedure is not kept.
int dbq_read_procedure(DbqReader* reader, VTL_DB_WD& context);
