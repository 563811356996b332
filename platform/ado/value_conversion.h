#pragma once
// Values between the ADO side (VARIANTs of ADO data types) and the server side (SQLite values):
// parameter values as the server takes them for the parameter's type, and server values and
// columns as VARIANTs of their ADO type. Numbers keep their exact "%.5f" texts through DECIMAL;
// dates are stored as "YYYY-MM-DD HH:MM:SS" texts; texts are UTF-8 on the server side. Pure
// functions, any thread.

#include "platform/ado/ado_types.h"
#include "platform/ado/column_type.h"
#include "platform/com/variant.h"
#include "platform/dbserver/sql_value.h"

#include <string>

struct sqlite3_stmt;

namespace platform::dbserver {
class Personality;
}

namespace platform::ado {

struct ParameterShape {
    const std::string& name; // may be empty: the position names the parameter then
    size_t position;         // from 0
    DataTypeEnum type;
    LONG size;
    BYTE precision;
    BYTE scale;
};

// The parameter's name for messages: its own, or "@P" and its position from 1.
std::string ParameterName(const ParameterShape& shape);

// The value (not VT_EMPTY) of a parameter as the server takes it. Throws the personality's
// ServerError for a value that is no value of the type, one out of its range, or a text longer
// than the parameter's size; the message names the parameter, never the value.
platform::dbserver::SqlValue ParameterToServer(const VARIANT& value, const ParameterShape& shape,
                                               const platform::dbserver::Personality& personality);

// A server value as a VARIANT of the ADO type (VT_NULL for NULL); a value that is no value of
// the type arrives in its own kind. out is taken as uninitialised.
void ServerToVariant(const platform::dbserver::SqlValue& value, DataTypeEnum type, BYTE scale,
                     VARIANT* out);
// The value of a column of the statement's current row, likewise. declared: the column has a
// declared type (otherwise its values keep their own kind).
void ColumnToVariant(sqlite3_stmt* stmt, int column, DataTypeEnum type, BYTE scale, bool declared,
                     VARIANT* out);

// ColumnToVariant for the columns of one type, chosen once per column: the common types read
// their usual values directly.
using ColumnReader = void (*)(sqlite3_stmt* stmt, int column, const ColumnType& type, VARIANT* out);
ColumnReader ColumnReaderOf(DataTypeEnum type, bool declared);

} // namespace platform::ado
