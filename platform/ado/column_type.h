#pragma once
// The ADO description of a column as the server reports it, read from the column's declared type
// (INT, DECIMAL(18,5), VARCHAR(80), NVARCHAR(MAX), DATETIME, ...) or, for a column without one
// (an expression), from the kind of its first value. Pure functions, any thread.

#include "platform/ado/ado_types.h"

namespace platform::ado {

struct ColumnType {
    DataTypeEnum type = adVarWChar;
    LONG defined_size = 0;
    BYTE precision = 255;
    BYTE scale = 255;
};

// declared: the column's declared type as written in the table, or null.
ColumnType ColumnTypeOfDeclaration(const char* declared);
// sqlite_type: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
ColumnType ColumnTypeOfValue(int sqlite_type);

} // namespace platform::ado
