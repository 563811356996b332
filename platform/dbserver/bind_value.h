#pragma once
// Binds a server value to a marker of a prepared SQLite statement (a text as UTF-8, a byte
// string as a blob; SQLite keeps its own copy). Runs on the statement's connection's thread.

#include "platform/dbserver/sql_value.h"

struct sqlite3_stmt;

namespace platform::dbserver {

// index counts from 1, as SQLite numbers the markers. An empty text binds as NULL when
// empty_text_is_null (a server that holds no empty texts).
void BindValue(sqlite3_stmt* stmt, int index, const SqlValue& value, bool empty_text_is_null);

} // namespace platform::dbserver
