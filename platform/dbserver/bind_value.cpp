#include "platform/dbserver/bind_value.h"

#include <sqlite3.h>

namespace platform::dbserver {

void BindValue(sqlite3_stmt* stmt, int index, const SqlValue& value, bool empty_text_is_null) {
    if (empty_text_is_null && value.kind == SqlValue::Kind::Text && value.bytes.empty()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.kind) {
    case SqlValue::Kind::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case SqlValue::Kind::Integer:
        sqlite3_bind_int64(stmt, index, value.integer);
        break;
    case SqlValue::Kind::Real:
        sqlite3_bind_double(stmt, index, value.real);
        break;
    case SqlValue::Kind::Text:
        sqlite3_bind_text64(stmt, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
        break;
    case SqlValue::Kind::Blob:
        sqlite3_bind_blob64(stmt, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT);
        break;
    }
}

} // namespace platform::dbserver
