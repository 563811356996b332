#pragma once
// One run of a statement text on a connection: binds the values to the ? markers of its
// statements in order, runs every statement but the last to its end and stands on the first row
// of the last one, which a reader moves along. A text of several statements (or one that creates
// or drops a view, whose creation text is kept with it) runs as one unit of the connection
// (ServerConnection::BeginUnit), so a failing statement leaves nothing of the text behind. The run
// gives the prepared statements back to the connection when it ends; it must end before its
// connection.

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/sql_value.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace platform::dbserver {

class ServerConnection;

class StatementRun {
public:
    // Throws ServerError: the translation, a preparation, a missing value or the run failed.
    StatementRun(ServerConnection& connection, std::string_view text,
                 const std::vector<SqlValue>& values);
    ~StatementRun();
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

    // The last statement (null for a text without statements); its columns describe the rows.
    sqlite3_stmt* statement() const { return m_last; }
    bool returns_rows() const;
    bool has_row() const { return m_has_row; }
    // Moves to the next row; throws ServerError.
    void Next();
    // Runs the last statement again from its first row; refused for a statement that writes.
    void Restart();
    // Rows inserted, updated or deleted by the text; -1 when it held no such statement.
    std::int64_t records_affected() const { return m_records_affected; }
    // What a reader made of the last statement's columns in an earlier run of the same prepared
    // statement (KeepReaderColumns), so that it describes them once; null when nothing is kept
    // or the statement has been prepared again since (after a change of the schema).
    std::shared_ptr<const void> ReaderColumns() const;
    void KeepReaderColumns(std::shared_ptr<const void> columns);

private:
    void Step();

    ServerConnection& m_connection;
    BatchLease m_lease;
    sqlite3_stmt* m_last = nullptr;
    bool m_has_row = false;
    std::int64_t m_records_affected = -1;
};

} // namespace platform::dbserver
