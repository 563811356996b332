#pragma once
// One connection of a client to the database server: a SQLite connection to the database file of
// the server and catalog, opened after the login was checked, in WAL mode so that several
// processes share the file, with its server session (id, host and program, listed in the
// server's process list) and the translated, prepared statements of the texts it ran (kept per
// connection, keyed by the text or by its shape; see statement_batch_cache.h). A connection is used
// by one thread at a time and takes no lock; every failure is thrown as ServerError.

#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/sql_value.h"
#include "platform/dbserver/statement_batch_cache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform::dbserver {

class CatalogueAnswers;
class SchemaNames;
class CounterStore;
class ServedActions;
class SessionId;
class StatementCache;

struct ConnectRequest {
    std::string provider;
    std::string data_source;
    std::string catalog;
    std::string login;
    std::string password;
    std::string application_name; // empty: the name of the program's executable
    std::string workstation_id;   // empty: the name of this computer
    int busy_timeout_ms = 30000;  // 0 or less: wait for locks without limit
};

struct PrimaryKeyColumn {
    std::string catalog;
    std::string schema;
    std::string table;
    std::string column;
    std::string key_name;
    int ordinal = 0; // position of the column in the key, from 1
};

class ServerConnection {
public:
    explicit ServerConnection(const ConnectRequest& request);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    const Personality& personality() const { return *m_personality; }
    sqlite3* handle() const { return m_db; }
    int spid() const;
    const std::string& login() const { return m_login; }
    // The connected database's name (the catalog asked for, else the file's name).
    const std::string& catalog() const { return m_catalog; }
    const std::string& data_source() const { return m_data_source; }
    const std::string& database_file() const { return m_database_file; }
    // The client's workstation and program as the session recorded them.
    const std::string& host_name() const { return m_host_name; }
    const std::string& program_name() const { return m_program_name; }
    // The server version the personality reported when the connection opened.
    const std::string& server_version() const { return m_server_version; }

    void SetBusyTimeout(int milliseconds);

    // Transactions nest: the first level is a database transaction that takes the write lock at
    // once, deeper levels are savepoints. Begin returns the new level.
    int transaction_level() const { return m_transaction_level; }
    int BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    // Runs a statement text's transaction step on these levels.
    void RunTransactionStep(TransactionStep step);

    // A unit of work that a failure undoes as a whole (a procedure call, a statement text of
    // several statements): a savepoint of that name inside an open transaction, else a
    // transaction of its own that takes the write lock at once, waiting for other writers up to
    // the busy timeout. Units are taken to write (a statement that only reads may still call a
    // procedure that writes), and a transaction that has read cannot wait for the lock later:
    // SQLite refuses at once while another writer holds it, and always once another writer has
    // committed since the read. BeginUnit answers whether the unit has a transaction of its own,
    // which CommitUnit and RollbackUnit are told again; RollbackUnit is quiet when nothing is left
    // to undo (a failed commit ends the transaction itself).
    bool BeginUnit(const char* savepoint);
    void CommitUnit(const char* savepoint, bool own);
    void RollbackUnit(const char* savepoint, bool own) noexcept;

    // The declaration of a procedure named as this server writes names ("dbo.name"); throws the
    // server's "not found" when the database does not declare it.
    ProcedureDeclaration FindProcedure(const std::string& name);
    // Runs the procedure with the values given for its first parameters (missing optional ones
    // are NULL); values then holds one value per declared parameter with the outputs. Returns the
    // return value; a function's return value goes to function_result when given. The call is a
    // unit (BeginUnit): nothing the procedure wrote stays when it fails.
    int CallProcedure(const ProcedureDeclaration& declaration, std::vector<SqlValue>& values,
                      SqlValue* function_result = nullptr);

    // The primary-key columns of the tables, in table and key order; a null restriction is none.
    std::vector<PrimaryKeyColumn> PrimaryKeys(const std::string* catalog, const std::string* schema,
                                              const std::string* table);

    // Keeps (or forgets) the creation texts of views that a statement text created or dropped.
    void KeepViewTexts(const std::vector<ViewTextChange>& changes);

    // Runs SQLite statements of the server's own, unchanged, to their end.
    void ExecuteInternal(const char* sql);
    // The prepared statements of the server's own texts on this connection.
    StatementCache& statements() { return *m_statements; }
    // The numbers the database hands out outside any transaction (counter_store.h), opened
    // when first asked for; throws ServerError when they cannot be.
    CounterStore& counters();
    // The names of the schema's objects and columns as procedures look them up.
    SchemaNames& schema_names() { return *m_schema_names; }
    // The catalogue's objects as the server's catalogue functions look them up.
    CatalogueAnswers& catalogue() { return *m_catalogue; }
    // The server's error for the last failed SQLite call: the error a server function failed
    // with (NoteFunctionError) when the call failed by it, else the personality's reading of
    // SQLite's error.
    [[noreturn]] void ThrowSqliteError();
    void NoteFunctionError(const ServerError& error);
    // The failures a procedure met and answered itself (a statement of its own that failed and
    // whose number it returned): as a server sends such a procedure's messages beside its answer,
    // the client takes them after the call. Each call of a procedure starts with none.
    void NoteProcedureMessage(const ServerError& error);
    std::vector<ServerError> TakeProcedureMessages();

    // The translated and prepared batch of a statement text, lent from the cache (or made; see
    // statement_batch_cache.h), translated for the values bound to its markers; CheckIn gives it
    // back for the next run of the same text.
    BatchLease CheckOut(std::string_view text, const std::vector<SqlValue>& values);
    // The count of rows that SET ROWCOUNT n set for the statements that follow it (0: all), which
    // the translation of a query, UPDATE or DELETE takes; a text run under one is translated for
    // that run alone.
    long long row_count() const { return m_row_count; }
    void SetRowCount(long long rows) { m_row_count = rows; }
    // SET XACT_ABORT: a statement that fails inside a transaction rolls back all its levels; off
    // until set, and again for the next user of a pooled one.
    bool xact_abort() const { return m_xact_abort; }
    void SetXactAbort(bool on) { m_xact_abort = on; }
    // SET DATEFORMAT: the order in which the connection's statements read a date written in
    // numbers (server_datetime.h); mdy until set, and again for the next user of a pooled one.
    DateOrder date_order() const { return m_date_order; }
    void SetDateOrder(DateOrder order) { m_date_order = order; }
    // Rolls back every level of the open transaction (XACT_ABORT); quiet when none is open.
    void AbortTransaction() noexcept;
    void CheckIn(const BatchLease& lease);

    // Runs DDL that makes a connection-local (TEMP) object of the server's own, which a reuse of
    // the connection keeps (see Suspend).
    void CreateServerTempObject(const char* sql);
    // For the connection pool (connection_pool.h), as a server keeps its pooled sessions.
    // Suspend unlists the server session of a connection its user gave back (it keeps its id),
    // empties its connection-local tables and sets its SET options back; false (nothing done) when
    // it cannot be reused: a transaction is open, or its connection-local schema is not the one the
    // server made. Resume lists the session again under its id for the next user; the login is
    // checked again (ServerError when it fails; the connection stays suspended) unless the next
    // user brings the login and password this connection verified last and no password was set in
    // this process since.
    bool Suspend();
    void Resume(const ConnectRequest& request);

private:
    // Empties the server's own connection-local tables; false when one cannot be emptied.
    bool EmptyTempTables();

    const Personality* m_personality = nullptr;
    sqlite3* m_db = nullptr;
    // Ends before m_db closes.
    std::unique_ptr<StatementCache> m_statements;
    std::unique_ptr<SchemaNames> m_schema_names;
    std::unique_ptr<CatalogueAnswers> m_catalogue;
    std::unique_ptr<SessionId> m_session_id;
    std::unique_ptr<CounterStore> m_counters;
    std::string m_login;
    // The stored verifier of the login as this connection last checked it (login_cache.h), and
    // the count of password changes then (server_logins.h).
    std::string m_verified_login;
    unsigned long m_verified_changes = 0;
    std::string m_catalog;
    std::string m_data_source;
    std::string m_database_file;
    std::string m_host_name;
    std::string m_program_name;
    std::string m_server_version;
    std::optional<ServerError> m_function_error;
    std::vector<ServerError> m_procedure_messages;
    int m_transaction_level = 0;
    long long m_row_count = 0;
    bool m_xact_abort = false;
    DateOrder m_date_order = DateOrder::MDY;
    // The version of the connection-local schema as the server made it.
    int m_temp_schema = 0;
    // The connection's count of changed rows when Suspend last emptied its connection-local
    // tables: while it stays the same, they are still empty.
    std::int64_t m_changes_when_emptied = -1;
    // The statements that empty the connection-local tables, as listed when the
    // connection-local schema had the version m_temp_table_deletes_schema (none: not listed).
    std::vector<std::string> m_temp_table_deletes;
    std::optional<int> m_temp_table_deletes_schema;
    // The check of what a client's statement text asks of the database; kept until m_db closes.
    std::unique_ptr<ServedActions> m_served;
    // The batches of the statement texts it ran; ends before m_db closes.
    std::unique_ptr<StatementBatchCache> m_batches;
};

} // namespace platform::dbserver
