#pragma once
// One bound value of a bulk command's row (bulk_command.h): a column of a server row read as the
// binding's type, with the status of the conversion. Texts come out in the ANSI code page. Pure
// functions over the statement's current row; any thread that owns the statement.

#include "platform/ado/bulk_types.h"

#include <string>

struct sqlite3_stmt;

namespace platform::ado {

struct BulkValue {
    DBSTATUS status = DBSTATUS_S_ISNULL;
    double number = 0;       // DBTYPE_R8
    ULONGLONG unsigned8 = 0; // DBTYPE_UI8
    DBTIMESTAMP timestamp{}; // DBTYPE_DBTIMESTAMP
    std::string text;        // DBTYPE_STR, at most text_bytes - 1 bytes
};

// Reads column (from 0) of the statement's current row as type (DBTYPE_R8, DBTYPE_STR,
// DBTYPE_DBTIMESTAMP or DBTYPE_UI8) into out, reusing its text's storage. text_bytes (1 or more)
// is the text buffer with its NUL: a longer text is cut with DBSTATUS_S_TRUNCATED.
void ReadBulkValue(sqlite3_stmt* stmt, int column, DBTYPE type, DBLENGTH text_bytes,
                   BulkValue& out);

} // namespace platform::ado
