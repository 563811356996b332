#pragma once
// The public-function declarations of procedure files (record type 106), read and checked into a
// plain value, and registered into the context's function list.

#include "types/dbq_reader.h"

#include <cstdint>
#include <string>

struct VTL_DB_WD;

struct DbqFunctionDecl {
    std::string name;
    std::string target;
    std::string argument; // the default argument
    std::string conditions[3];
    std::uint32_t flags = 0; // from the rights letters; 0 for field version 1, which has none
};

// Reads the declaration of the current record: 0 with decl filled, or 0 with an empty name for a
// declaration that registers nothing (empty name or target, or refused after a 10000 line naming
// the context's module: a default argument beginning with "fkt" for the target "DBP"); -6 for a
// field version above 2, -5.
int dbq_read_function(DbqReader* reader, const VTL_DB_WD& context, DbqFunctionDecl& decl);
// Registers a read declaration (one with a name) into the context's function list, making the
// list when the context has none; a name the list holds already is not added again.
void dbq_register_function(VTL_DB_WD& context, const DbqFunctionDecl& decl);
