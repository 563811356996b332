#include "platform/dbserver/sysprocesses_table.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/session_ids.h"

#include <sqlite3.h>
#include <vector>

namespace platform::dbserver {

namespace {

enum Column { kSpid, kLoginTime, kHostName, kProgramName, kHostProcess, kLoginName };

struct Table {
    sqlite3_vtab base{};
    ServerConnection* connection = nullptr;
};

struct Cursor {
    sqlite3_vtab_cursor base{};
    std::vector<LiveSession> sessions;
    size_t row = 0;
};

int Connect(sqlite3* db, void* connection, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(
        db, "CREATE TABLE x(spid SMALLINT, login_time DATETIME, hostname NCHAR(128), "
            "program_name NCHAR(128), hostprocess NCHAR(10), loginame NCHAR(128))");
    if (rc != SQLITE_OK)
        return rc;
    auto* table = new Table();
    table->connection = static_cast<ServerConnection*>(connection);
    *out = &table->base;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table) {
    delete reinterpret_cast<Table*>(table);
    return SQLITE_OK;
}

int BestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 100;
    info->estimatedRows = 10;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new Cursor())->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value**) {
    auto* cursor = reinterpret_cast<Cursor*>(base);
    const auto* table = reinterpret_cast<Table*>(base->pVtab);
    try {
        cursor->sessions = LiveSessions(table->connection->database_file());
    } catch (...) {
        return SQLITE_NOMEM;
    }
    cursor->row = 0;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base) {
    ++reinterpret_cast<Cursor*>(base)->row;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* base) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    return cursor->row >= cursor->sessions.size();
}

void Text(sqlite3_context* context, const std::string& text) {
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int ColumnValue(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    const LiveSession& session = cursor->sessions[cursor->row];
    switch (column) {
    case kSpid:
        sqlite3_result_int(context, session.spid);
        break;
    case kLoginTime:
        Text(context, FormatServerTime(session.login_time));
        break;
    case kHostName:
        Text(context, session.info.host_name);
        break;
    case kProgramName:
        Text(context, session.info.program_name);
        break;
    case kHostProcess:
        Text(context, std::to_string(session.host_process));
        break;
    case kLoginName:
        Text(context, session.info.login);
        break;
    default:
        sqlite3_result_null(context);
        break;
    }
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    *rowid = cursor->sessions[cursor->row].spid;
    return SQLITE_OK;
}

// Without xCreate the table is eponymous: it exists under the module's name in every schema
// lookup of the connection, and no CREATE VIRTUAL TABLE can make another.
sqlite3_module MakeModule() {
    sqlite3_module module{};
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xDestroy = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = ColumnValue;
    module.xRowid = RowId;
    return module;
}

const sqlite3_module kModule = MakeModule();

} // namespace

void AttachSysprocesses(ServerConnection& connection) {
    if (sqlite3_create_module_v2(connection.handle(), "sysprocesses", &kModule, &connection,
                                 nullptr) != SQLITE_OK)
        connection.ThrowSqliteError();
}

} // namespace platform::dbserver
