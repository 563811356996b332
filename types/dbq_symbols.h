#pragma once
// The named-expression records of procedure files: a group record starts a block of the symbol
// list, an entry record adds a named expression (decoded from its prefix form into an ExprNode
// tree) or a text-only symbol to it. Without a context the process-wide list is filled.

#include "types/dbq_reader.h"

struct ExprNode;
struct VTL_DB_WD;

// Decodes one prefix-encoded expression at the read position into *tree (null for the null value
// and for unknown codes, which are logged). 0, -5 when the record ends inside it, -1 when memory
// runs out; *tree is null on failure.
int dbq_read_expression(DbqReader* reader, ExprNode** tree);
// Group record (type 55): 0, -6 for a field version above 2, -5, -1.
int dbq_read_group(DbqReader* reader, VTL_DB_WD* context);
// Entry record (type 103): 0, -2 when there is no group yet, -6 for a field version above 3, -5,
// -1.
int dbq_read_entry(DbqReader* reader, VTL_DB_WD* context);
