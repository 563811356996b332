// The server's procedure that runs the staged statements of a record write
// (qel_dml_exec @SPID, @ACTION, @RESULT OUTPUT): the rows of DML_TEMP of the server process, in
// the order they were staged, in one transaction with one DML_LOG row per statement. The first
// failure undoes the whole list and its native number is the answer, its text the call's
// message; an UPDATE that finds no row
// as it was read is a lost update (50002). The process's staging rows are deleted in every case.
// After its first list a connection stages privately: a connection-local DML_TEMP shadows the
// shared one (unqualified names find the local one first), so staging writes nothing to the
// database file and a record write costs one durable commit, that of the list.
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/statement_cache.h"
#include "platform/dbserver/statement_run.h"

#include <optional>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

constexpr int kLostUpdate = 50002;

struct StagedStatement {
    std::string statement;
    std::string action;
    std::string table;
    SqlValue key;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

std::vector<StagedStatement> ReadStaged(ServerConnection& connection, const SqlValue& spid) {
    std::vector<StagedStatement> staged;
    StatementRun run(connection,
                     "SELECT SQL_STATEMENT, ACTION, BASETABLE, BASE_KEY FROM DML_TEMP "
                     "WHERE SPID = ? ORDER BY rowid",
                     {spid});
    for (; run.has_row(); run.Next()) {
        sqlite3_stmt* row = run.statement();
        StagedStatement item{ColumnText(row, 0), ColumnText(row, 1), ColumnText(row, 2),
                             SqlValue()};
        if (sqlite3_column_type(row, 3) != SQLITE_NULL)
            item.key = SqlValue::Text(ColumnText(row, 3));
        staged.push_back(std::move(item));
    }
    return staged;
}

// Runs the statements and journals each; the native number of the first failure, else 0.
int RunStaged(ServerConnection& connection, const std::vector<StagedStatement>& staged) {
    try {
        for (const StagedStatement& item : staged) {
            std::int64_t affected = 0;
            {
                const StatementRun run(connection, item.statement, {});
                affected = run.records_affected();
            }
            if (affected == 0 && strcasecmp(item.action.c_str(), "UPDATE") == 0)
                return kLostUpdate;
            const StatementRun journal(
                connection, "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES (?, ?, ?)",
                {SqlValue::Text(item.table), SqlValue::Text(item.action), item.key});
        }
        return 0;
    } catch (ServerError& error) {
        connection.personality().AssignNative(error);
        // The caller learns the failure's number from the answer and its reason from the message.
        connection.NoteProcedureMessage(error);
        return error.native();
    }
}

// Whether the connection has its own staging table; none when its tables cannot be read.
std::optional<bool> StagesLocally(ServerConnection& connection) {
    const StatementCache::Lease lease(connection.statements(),
                                      "SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND "
                                      "name = 'DML_TEMP' COLLATE NOCASE");
    const int rc = lease.stmt() ? sqlite3_step(lease.stmt()) : lease.rc();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc == SQLITE_ROW;
    return std::nullopt;
}

// Gives the connection a staging table of its own, made like the shared one. A definition that
// cannot be read leaves the connection staging in the shared table, which is as right, only
// slower: the list has been run already and its answer stands.
void StageLocally(ServerConnection& connection) {
    // SQLite keeps each definition as "CREATE TABLE " and the text from the table's name on.
    const std::string prefix = "CREATE TABLE ";
    std::string definition;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection.handle(),
                           "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = "
                           "'DML_TEMP' COLLATE NOCASE",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        definition = ColumnText(stmt, 0);
    sqlite3_finalize(stmt);
    if (definition.compare(0, prefix.size(), prefix) != 0)
        return;
    connection.CreateServerTempObject(
        ("CREATE TEMP TABLE " + definition.substr(prefix.size())).c_str());
}

int DmlExec(ProcedureCall& call) {
    ServerConnection& connection = call.connection;
    const SqlValue spid = SqlValue::Int(call.values[0].AsInt64());
    const std::vector<StagedStatement> staged = ReadStaged(connection, spid);
    connection.ExecuteInternal("SAVEPOINT vtl_dml_list");
    const int native = RunStaged(connection, staged);
    if (sqlite3_get_autocommit(connection.handle())) {
        // A failure that ended the transaction (a disk that cannot be read) has undone the list
        // and the call's own unit with it: the call fails with that failure, once the process's
        // staging rows are gone.
        { const StatementRun purge(connection, "DELETE FROM DML_TEMP WHERE SPID = ?", {spid}); }
        std::vector<ServerError> failures = connection.TakeProcedureMessages();
        throw failures.empty() ? ServerError(ErrorKind::Other, "The staged statements failed.")
                               : failures.back();
    }
    if (native != 0)
        connection.ExecuteInternal("ROLLBACK TO vtl_dml_list");
    connection.ExecuteInternal("RELEASE vtl_dml_list");
    { const StatementRun purge(connection, "DELETE FROM DML_TEMP WHERE SPID = ?", {spid}); }
    // Staging locally only saves writes: where the connection's own tables cannot be read it goes
    // on staging where it does (a table made twice would fail a list that has been run).
    const std::optional<bool> local = StagesLocally(connection);
    if (local && !*local)
        StageLocally(connection);
    call.values[2] = SqlValue::Text(std::to_string(native));
    return native;
}

const ProcedureRegistration kDmlExec("qel_dml_exec", DmlExec);

} // namespace

} // namespace platform::dbserver
