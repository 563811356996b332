// The server's stored function tlvr_get_maxkey(start value, view name, field name, offset O,
// length N): the highest value of the field in the view among the rows whose first O characters
// equal the start value's first O characters (every row when O is 0), compared by the N
// characters from offset O (the rest of the value when N is 0 or less), the whole value deciding
// between equal parts; an empty text when no row matches. Characters are compared by their codes;
// the values of a number field are compared as numbers (keys of 9 and of 10 digits sort as keys
// do), whatever offset and length ask.
// The view and the field must be names the catalogue knows, else the call fails with the server's
// error for an unknown object or column; only the catalogue's spelling of them enters the
// statement, and the start value and the numbers are bound. Reads only.
#include "platform/dbserver/personality.h"
#include "platform/dbserver/schema_names.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/staging_table_access.h"
#include "platform/dbserver/statement_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <strings.h>

namespace platform::dbserver {

namespace {

// True when the field's declared type is a number type.
bool IsNumberField(ServerConnection& connection, const std::string& view,
                   const std::string& field) {
    for (const staging::Column& column : staging::ColumnsOf(connection, view)) {
        if (strcasecmp(column.name.c_str(), field.c_str()) != 0)
            continue;
        std::string type = column.type;
        for (char& c : type)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const char* number : {"INT", "DEC", "NUM", "REAL", "FLOA", "DOUB", "MONEY"})
            if (type.find(number) != std::string::npos)
                return true;
        return false;
    }
    return false;
}

int GetMaxKey(ProcedureCall& call) {
    if (call.values.size() < 5)
        throw ServerError(ErrorKind::Other,
                          "tlvr_get_maxkey takes five values; the database declares fewer.");
    ServerConnection& connection = call.connection;
    const std::string start = call.values[0].AsText();
    const std::string viewName = call.values[1].AsText();
    const std::string fieldName = call.values[2].AsText();
    const std::int64_t offset = std::max<std::int64_t>(call.values[3].AsInt64(), 0);
    const std::int64_t length = call.values[4].AsInt64();

    const std::string local =
        connection.personality().LocalObjectName(viewName, connection.catalog());
    const std::optional<std::string> view =
        local.empty() ? std::nullopt : connection.schema_names().Object(local);
    if (!view)
        throw connection.personality().FromSqlite(SQLITE_ERROR, "no such table: " + viewName);
    const std::optional<std::string> field = connection.schema_names().Column(*view, fieldName);
    if (!field)
        throw connection.personality().FromSqlite(SQLITE_ERROR, "no such column: " + fieldName);

    const std::string column = QuotedName(*field);
    const std::string compared =
        length > 0 ? "substr(" + column + ", ?2 + 1, ?3)" : "substr(" + column + ", ?2 + 1)";
    const std::string order =
        IsNumberField(connection, *view, *field)
            ? column + " DESC"
            : compared + " COLLATE BINARY DESC, " + column + " COLLATE BINARY DESC";
    const std::string sql = "SELECT " + column + " FROM main." + QuotedName(*view) +
                            " WHERE substr(" + column + ", 1, ?2) = substr(?1, 1, ?2) ORDER BY " +
                            order + " LIMIT 1";
    const StatementCache::Lease lease(connection.statements(), sql.c_str());
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        connection.ThrowSqliteError();
    sqlite3_bind_text(stmt, 1, start.data(), static_cast<int>(start.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, offset);
    sqlite3_bind_int64(stmt, 3, length);
    std::string highest;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text != nullptr)
            highest.assign(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    } else if (rc != SQLITE_DONE) {
        connection.ThrowSqliteError();
    }
    call.result = highest.empty() && connection.personality().empty_text_is_null()
                      ? SqlValue()
                      : SqlValue::Text(highest);
    return 0;
}

const ProcedureRegistration kGetMaxKey("tlvr_get_maxkey", GetMaxKey);

} // namespace

} // namespace platform::dbserver
