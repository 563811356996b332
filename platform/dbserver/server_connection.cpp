/*
 * Presents one SQLite file as a session on a database server, with a personality object deciding
 * names, translations and error numbers. Connecting locates and opens the file, attaches the
 * personality, checks the login and takes a session id; Suspend and Resume then pass the open
 * connection from one user to the next. Transactions nest by a level count kept beside SQLite's
 * own state, and the transaction methods compare the two first because a statement text can end a
 * transaction without them. Procedure calls run as a unit that joins an open transaction or makes
 * its own. SQLite's failures are turned into the server's errors in ThrowSqliteError. The
 * connection is opened without SQLite's mutex, so one thread at a time may use it.
 */
#include "platform/dbserver/server_connection.h"

#include "platform/dbserver/comparison_types.h"
#include "platform/dbserver/counter_store.h"
#include "platform/dbserver/database_location.h"
#include "platform/dbserver/login_cache.h"
#include "platform/dbserver/schema_names.h"
#include "platform/dbserver/served_actions.h"
#include "platform/dbserver/server_catalogue.h"
#include "platform/dbserver/server_logins.h"
#include "platform/dbserver/session_ids.h"
#include "platform/dbserver/statement_batch.h"
#include "platform/dbserver/statement_cache.h"
#include "platform/dbserver/unique_index.h"
#include "platform/dbserver/view_texts.h"
#include "platform/os/computer_name.h"
#include "platform/os/module_path.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <sqlite3.h>
#include <strings.h>
#include <utility>

namespace platform::dbserver {

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Names the savepoint opened while that many levels are already open. The second BeginTransaction,
// at level 1, makes vtl_transaction_1; ending it starts from level 2 and passes level - 1 to reach
// the same name.
std::string SavepointName(int level) {
    return "vtl_transaction_" + std::to_string(level);
}

// The version of the connection-local (TEMP) schema; it grows with each change. -1 when it cannot
// be read: no version the connection noted, so a schema whose version is unknown is never taken
// for the server's own (the connection is then not kept for reuse).
int TempSchemaVersion(StatementCache& statements) {
    const StatementCache::Lease lease(statements, "PRAGMA temp.schema_version");
    return lease.stmt() && sqlite3_step(lease.stmt()) == SQLITE_ROW
               ? sqlite3_column_int(lease.stmt(), 0)
               : -1;
}

// A NULL column becomes an empty text. The result is a copy, since SQLite's pointer does not
// outlive the next step of the statement.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// What a client that names no application is: the name of its executable, which stays the same
// for the life of the process.
const std::string& ModuleName() {
    static const std::string name = [] {
        char path[4096] = {};
        // A length of 0, the answer on failure, leaves the name empty.
        const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
        return std::filesystem::path(std::string(path, length)).filename().string();
    }();
    return name;
}

// Raises the size of free memory at the top of the heap that the allocator keeps before it gives
// it back to the system. SQLite takes and frees a 64 KB statement journal in every write inside
// a transaction or savepoint; with the default threshold each of those frees may shrink the heap
// and the next write grow it again, two system calls and a flush of every processor's address
// cache each time. Process-wide, once.
void KeepFreedMemory() {
    static const bool kept = [] {
        constexpr int kTrimThreshold = 16 * 1024 * 1024;
        // The outcome is not acted on: a refused threshold costs speed, not correctness.
        return mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    }();
    (void)kept;
}

} // namespace

// m_server_version is read through m_personality, so the class must declare m_personality before
// it: members are initialised in the order of declaration, not of this list.
ServerConnection::ServerConnection(const ConnectRequest& request)
    : m_personality(&PersonalityOf(request.provider)), m_login(request.login),
      m_data_source(request.data_source),
      m_host_name(request.workstation_id.empty() ? platform::os::ComputerName()
                                                 : request.workstation_id),
      m_program_name(request.application_name.empty() ? ModuleName() : request.application_name),
      m_server_version(m_personality->dbms_version()) {
    namespace fs = std::filesystem;
    KeepFreedMemory();
    const DatabaseLocation location = m_personality->Locate(request);
    const std::string& file = location.file;
    m_database_file = file;
    m_catalog = location.database;
    std::error_code ec;
    // The folder is tested before the file, so a missing folder is answered as an unknown server
    // and a missing file in an existing folder as an unknown database. With ec, a path that cannot
    // be examined counts as missing instead of throwing a filesystem error.
    if (!location.folder.empty() && !fs::is_directory(location.folder, ec))
        throw m_personality->Raise(Condition::ServerNotFound, request.data_source);
    if (!fs::is_regular_file(file, ec))
        throw m_personality->Raise(Condition::DatabaseNotFound, m_catalog);

    // Without SQLITE_OPEN_CREATE, a file that disappears after the test above is an error and not
    // a new empty database. SQLITE_OPEN_EXRESCODE makes calls return extended codes, so a
    // comparison with a primary code has to mask with 0xff.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the reason and must be
        // closed; it is null when SQLite had no memory for it. Message and code are taken before
        // the close, which frees them.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_NOMEM;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw m_personality->FromSqlite(code, message);
    }
    try {
        m_statements = std::make_unique<StatementCache>(m_db);
        m_schema_names = std::make_unique<SchemaNames>(*this);
        m_catalogue = std::make_unique<CatalogueAnswers>(*m_statements);
        // Any personality not named exactly "Oracle" gets the MS SQL rows.
        m_served = std::make_unique<ServedActions>(
            m_db, std::string_view(m_personality->name()) == "Oracle" ? NumberDialect::Oracle
                                                                      : NumberDialect::MSSql);
        m_batches = std::make_unique<StatementBatchCache>(m_db, m_served.get());
        // Set before the first read of the file, so that the probe and the login check wait for
        // another program's lock too.
        SetBusyTimeout(request.busy_timeout_ms);
        sqlite3_stmt* probe = nullptr;
        // Preparing is enough: it makes SQLite read the schema and resolve the table's name, so a
        // missing table or a file of another format shows here without a row being read.
        const int rc = sqlite3_prepare_v2(m_db, "SELECT 1 FROM server_logins", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        // A file without the server's tables, or no database at all, is no database of ours.
        if (rc == SQLITE_ERROR || (rc & 0xff) == SQLITE_NOTADB)
            throw m_personality->Raise(Condition::NotADatabase, m_catalog);
        // Other failures, such as a lock held past the timeout, keep their own error and are not
        // reported as a wrong file.
        if (rc != SQLITE_OK)
            ThrowSqliteError();
        // The server's collations first: the login table compares names with them.
        m_personality->Attach(*this);
        // Read before the check: if the logins change while it runs, the older count stays noted
        // and Resume asks the login table again.
        m_verified_changes = LoginChanges();
        if (!CheckLogin(*m_statements, request.login, request.password, &m_verified_login))
            throw m_personality->Raise(Condition::LoginFailed, request.login);
        ExecuteInternal("PRAGMA foreign_keys = ON");
        // Taken after Attach, so temporary objects made up to here count as the server's own.
        // Suspend compares later versions with this one.
        m_temp_schema = TempSchemaVersion(*m_statements);
        if (m_temp_schema < 0)
            ThrowSqliteError();
        // Last, so that a refused login takes no session id.
        m_session_id =
            std::make_unique<SessionId>(file, SessionInfo{m_host_name, m_program_name, m_login});
    } catch (...) {
        // The destructor does not run when a constructor throws, so this repeats its work:
        // whatever was built on the handle goes before the handle is closed.
        m_batches.reset();
        m_catalogue.reset();
        m_schema_names.reset();
        m_statements.reset();
        sqlite3_close_v2(m_db);
        throw;
    }
}

ServerConnection::~ServerConnection() {
    m_batches.reset();
    m_catalogue.reset();
    m_schema_names.reset();
    m_statements.reset();
    // Closing a connection ends its open transaction without committing it.
    sqlite3_close_v2(m_db);
}

// Made at the first request, from the file's path and not from this connection's handle.
CounterStore& ServerConnection::counters() {
    if (!m_counters)
        m_counters = std::make_unique<CounterStore>(m_database_file);
    return *m_counters;
}

int ServerConnection::spid() const {
    return m_session_id->value();
}

// SQLite takes zero or less as "do not wait", while here it means wait without limit. INT_MAX
// milliseconds, nearly 25 days, stands for that.
void ServerConnection::SetBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(m_db, milliseconds > 0 ? milliseconds : INT_MAX);
}

// Returns the new level. The outermost BEGIN IMMEDIATE takes the write lock at once, so a conflict
// with another writer shows here and not at the first write halfway through. The level rises after
// the statement has succeeded; a failed begin leaves it as it was.
int ServerConnection::BeginTransaction() {
    if (m_transaction_level > 0 && sqlite3_get_autocommit(m_db))
        m_transaction_level = 0; // a statement text ended the transaction
    ExecuteInternal(m_transaction_level == 0
                        ? "BEGIN IMMEDIATE"
                        : ("SAVEPOINT " + SavepointName(m_transaction_level)).c_str());
    return ++m_transaction_level;
}

// Ends the innermost level. At level 3 it releases vtl_transaction_2 and leaves level 2 open; the
// changes become permanent with the COMMIT at level 1. When the statement fails the level is not
// lowered, so the transaction can still be committed again or rolled back.
void ServerConnection::CommitTransaction() {
    if (m_transaction_level > 0 && sqlite3_get_autocommit(m_db))
        m_transaction_level = 0;
    if (m_transaction_level == 0)
        throw m_personality->Raise(Condition::CommitWithoutTransaction, std::string());
    ExecuteInternal(m_transaction_level == 1
                        ? "COMMIT"
                        : ("RELEASE " + SavepointName(m_transaction_level - 1)).c_str());
    --m_transaction_level;
}

void ServerConnection::RollbackTransaction() {
    if (m_transaction_level > 0 && sqlite3_get_autocommit(m_db))
        m_transaction_level = 0;
    if (m_transaction_level == 0)
        throw m_personality->Raise(Condition::RollbackWithoutTransaction, std::string());
    if (m_transaction_level == 1) {
        ExecuteInternal("ROLLBACK");
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open. Without the RELEASE,
        // SQLite would hold one level more than the count.
        const std::string name = SavepointName(m_transaction_level - 1);
        ExecuteInternal(("ROLLBACK TO " + name + "; RELEASE " + name).c_str());
    }
    --m_transaction_level;
}

// Undoes all levels, innermost first, and reports no failure.
void ServerConnection::AbortTransaction() noexcept {
    try {
        while (m_transaction_level > 0 && !sqlite3_get_autocommit(m_db))
            RollbackTransaction();
    } catch (...) {
        // A rollback that fails ends the transaction all the same.
    }
    // Cleared on SQLite's word alone: while a transaction is still open there, the count is kept.
    if (sqlite3_get_autocommit(m_db))
        m_transaction_level = 0;
}

void ServerConnection::RunTransactionStep(TransactionStep step) {
    // Brings the count up to date before the loops below read it. With a stale level, CommitAll
    // would enter its loop and raise the error for a commit without a transaction, where it should
    // find nothing to do.
    if (m_transaction_level > 0 && sqlite3_get_autocommit(m_db))
        m_transaction_level = 0;
    switch (step) {
    case TransactionStep::None:
        return;
    case TransactionStep::Begin:
        BeginTransaction();
        return;
    case TransactionStep::Commit:
        CommitTransaction();
        return;
    case TransactionStep::Rollback:
        // Undoes one level here and the remaining ones in the loop after the switch. The
        // difference from RollbackAll is at level 0: this call raises the server's error, while
        // RollbackAll does nothing.
        RollbackTransaction();
        break;
    case TransactionStep::CommitAll:
        while (m_transaction_level > 0)
            CommitTransaction();
        return;
    case TransactionStep::RollbackAll:
        break;
    }
    while (m_transaction_level > 0)
        RollbackTransaction();
}

// An empty local name counts as not found. The error names the procedure as the caller wrote it,
// not its local form.
ProcedureDeclaration ServerConnection::FindProcedure(const std::string& name) {
    const std::string local = m_personality->LocalObjectName(name, m_catalog);
    std::optional<ProcedureDeclaration> declaration;
    if (!local.empty())
        declaration = ReadProcedureDeclaration(*m_statements, local);
    if (!declaration)
        throw m_personality->Raise(Condition::ProcedureNotFound, name);
    return *declaration;
}

// Completes the arguments, finds the body and runs it as one unit: a body that throws leaves none
// of its changes in the database. The caller's vector is changed in place and ends with one value
// per declared parameter.
int ServerConnection::CallProcedure(const ProcedureDeclaration& declaration,
                                    std::vector<SqlValue>& values, SqlValue* function_result) {
    const std::vector<ProcedureParameter>& parameters = declaration.parameters;
    if (values.size() > parameters.size())
        throw m_personality->Raise(Condition::TooManyArguments, declaration.name);
    // Looks at the parameters the caller left out. With three declared and two values given, just
    // the third is tested; if it is optional or its direction is not 1, the resize below fills it
    // with NULL.
    for (size_t i = values.size(); i < parameters.size(); ++i) {
        if (!parameters[i].optional && parameters[i].direction == 1)
            throw m_personality->Raise(Condition::MissingArgument, declaration.name,
                                       parameters[i].name);
    }
    values.resize(parameters.size());
    // A server that holds no empty text passes an empty text as NULL.
    for (SqlValue& value : values) {
        if (m_personality->empty_text_is_null() && value.kind == SqlValue::Kind::Text &&
            value.bytes.empty())
            value = SqlValue();
    }
    // A body registered for this personality, under a key such as "Oracle:" and the procedure's
    // name, takes precedence over one registered under the plain name for all.
    ProcedureBody body =
        FindProcedureBody(std::string(m_personality->name()) + ":" + declaration.name);
    if (!body)
        body = FindProcedureBody(declaration.name);
    if (!body)
        throw m_personality->Raise(Condition::ProcedureWithoutBody, declaration.name);
    // Messages of an earlier call that nobody took must not appear among this call's.
    m_procedure_messages.clear();
    constexpr const char* kSavepoint = "vtl_procedure";
    const bool own = BeginUnit(kSavepoint);
    try {
        ProcedureCall call{*this, values, SqlValue()};
        const int result = body(call);
        CommitUnit(kSavepoint, own);
        // Handed over after the commit, so a failing commit leaves the caller's result untouched.
        if (function_result)
            *function_result = std::move(call.result);
        return result;
    } catch (ServerError& error) {
        RollbackUnit(kSavepoint, own);
        // A native number of 0 means the body threw an error without the server's number. The
        // error is caught by reference, so the number assigned here travels on with the rethrow.
        if (error.native() == 0)
            m_personality->AssignNative(error);
        throw;
    } catch (...) {
        RollbackUnit(kSavepoint, own);
        throw;
    }
}

// Returns true when it opened the transaction itself, false when it set a savepoint inside an open
// one; the caller passes that answer to CommitUnit or RollbackUnit. It asks SQLite and not the
// level count, so a transaction begun by a statement text is joined as well.
bool ServerConnection::BeginUnit(const char* savepoint) {
    if (!sqlite3_get_autocommit(m_db)) {
        ExecuteInternal(("SAVEPOINT " + std::string(savepoint)).c_str());
        return false;
    }
    ExecuteInternal("BEGIN IMMEDIATE");
    return true;
}

void ServerConnection::CommitUnit(const char* savepoint, bool own) {
    ExecuteInternal(own ? "COMMIT" : ("RELEASE " + std::string(savepoint)).c_str());
}

void ServerConnection::RollbackUnit(const char* savepoint, bool own) noexcept {
    // SQLite ends the transaction itself on some errors, such as a full disk, and a ROLLBACK would
    // then fail.
    if (own) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    // A fixed buffer, because building a string could throw in a noexcept function. The fixed text
    // takes 22 characters and the name appears twice, so names of up to 52 characters fit;
    // vtl_procedure, with 13, makes 48.
    char sql[128];
    std::snprintf(sql, sizeof sql, "ROLLBACK TO %s; RELEASE %s", savepoint, savepoint);
    sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

// A null or empty catalog or schema does not restrict the answer, and one that names another
// database or owner gives an empty list, not an error. A null table means every table, but an
// empty one is compared as a name and finds nothing.
std::vector<PrimaryKeyColumn> ServerConnection::PrimaryKeys(const std::string* catalog,
                                                            const std::string* schema,
                                                            const std::string* table) {
    std::vector<PrimaryKeyColumn> columns;
    const std::string owner = m_personality->SchemaOwner(*this);
    if ((catalog && !catalog->empty() && !SameNoCase(*catalog, m_catalog)) ||
        (schema && !schema->empty() && !SameNoCase(*schema, owner)))
        return columns;
    const std::string sql =
        std::string("SELECT m.name, p.name, p.pk FROM main.sqlite_master m, "
                    "pragma_table_info(m.name) p WHERE m.type = 'table' AND p.pk > 0 "
                    "AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'") +
        (table ? " AND m.name = ?1 COLLATE NOCASE" : "") + " ORDER BY m.name, p.pk";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        ThrowSqliteError();
    if (table)
        sqlite3_bind_text(stmt, 1, table->c_str(), static_cast<int>(table->size()), SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        PrimaryKeyColumn column;
        column.catalog = m_catalog;
        column.schema = owner;
        column.table = ColumnText(stmt, 0);
        column.column = ColumnText(stmt, 1);
        column.ordinal = sqlite3_column_int(stmt, 2);
        column.key_name = "PK_" + column.table;
        columns.push_back(std::move(column));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        ThrowSqliteError();
    return columns;
}

void ServerConnection::ExecuteInternal(const char* sql) {
    if (m_statements->Run(sql) != SQLITE_OK)
        ThrowSqliteError();
}

void ServerConnection::KeepViewTexts(const std::vector<ViewTextChange>& changes) {
    for (const ViewTextChange& change : changes)
        KeepViewText(m_db, change.view, change.text);
}

// Tries the most specific explanation first: a refused form, then the error a function noted, then
// the engine's code in the server's terms. The message is copied at the start because later calls
// on the connection can replace it.
void ServerConnection::ThrowSqliteError() {
    const std::string message = sqlite3_errmsg(m_db);
    // A form the personality does not serve (the engine answers SQLITE_AUTH, or for a function
    // an error of its own words).
    const std::string refused = m_served ? m_served->TakeRefused() : std::string();
    if (!refused.empty() &&
        (sqlite3_errcode(m_db) == SQLITE_AUTH || message.starts_with("not authorized")))
        throw ServerError(ErrorKind::NotSupported, "not served by this personality: " + refused);
    std::optional<ServerError> noted;
    // Emptied here whether or not it matches. Equal texts show that the failure is the one the
    // function reported; a differing note is dropped.
    noted.swap(m_function_error);
    if (noted && message == noted->what())
        throw *noted;
    // Read before CreatedUniqueIndex is given the connection, since queries there could replace
    // the code.
    const int code = sqlite3_extended_errcode(m_db);
    if (code == SQLITE_CONSTRAINT_UNIQUE) {
        // The servers answer a duplicate in an index made by CREATE UNIQUE INDEX otherwise than
        // one in a UNIQUE constraint; SQLite's message names the columns only.
        const std::string index = CreatedUniqueIndex(m_db, message);
        if (!index.empty())
            throw m_personality->FromSqlite(code, WithUniqueIndex(message, index));
    }
    throw m_personality->FromSqlite(code, message);
}

// SQLite passes a function's failure on as text, so the whole error, with its native number, waits
// here for ThrowSqliteError. A newer note replaces an older one.
void ServerConnection::NoteFunctionError(const ServerError& error) {
    m_function_error = error;
}

void ServerConnection::NoteProcedureMessage(const ServerError& error) {
    m_procedure_messages.push_back(error);
}

std::vector<ServerError> ServerConnection::TakeProcedureMessages() {
    return std::exchange(m_procedure_messages, {});
}

BatchLease ServerConnection::CheckOut(std::string_view text, const std::vector<SqlValue>& values) {
    if (m_row_count != 0) // translated for the rows that SET ROWCOUNT left, kept by no cache
        return BatchLease{
            new StatementBatch(
                std::string(text),
                m_personality->TranslateFor(*this, text,
                                            values.empty() ? std::string() : MarkerKinds(values))),
            true,
            {}};
    // The kinds of the bound values go along with the text because the translation depends on them
    // too. Without values the kinds are empty.
    return m_batches->CheckOut(text, values.empty() ? std::string() : MarkerKinds(values),
                               [this](std::string_view statement, std::string_view marker_kinds) {
                                   return m_personality->TranslateFor(*this, statement,
                                                                      marker_kinds);
                               });
}

void ServerConnection::CheckIn(const BatchLease& lease) {
    m_batches->CheckIn(lease);
}

void ServerConnection::CreateServerTempObject(const char* sql) {
    // Only a schema that is still the server's own stays the server's own after the change.
    const int version = TempSchemaVersion(*m_statements);
    // With version 3 noted and still current, the change is noted as the new version. Had a
    // client's statement already moved it to 4, the note stays at 3 and Suspend goes on refusing
    // the connection.
    const bool own = version >= 0 && version == m_temp_schema;
    ExecuteInternal(sql);
    if (own)
        m_temp_schema = TempSchemaVersion(*m_statements);
}

// Prepares the connection for another user, or returns false when it must not be reused: a
// transaction is open, the temporary schema is not the server's own, or its tables cannot be
// emptied.
bool ServerConnection::Suspend() {
    if (!sqlite3_get_autocommit(m_db))
        return false;
    const int version = TempSchemaVersion(*m_statements);
    if (version < 0 || version != m_temp_schema)
        return false;
    // An unchanged count means no row was written since the last emptying, so the deletes can be
    // skipped. The count covers all tables, so a write to the main database also leads to them.
    if (sqlite3_total_changes64(m_db) != m_changes_when_emptied && !EmptyTempTables())
        return false;
    m_session_id->Pause();
    // An error left by this user must not surface in the next one's failure.
    m_function_error.reset();
    m_transaction_level = 0;
    // The next user starts with the SET options of a new connection.
    m_row_count = 0;
    m_xact_abort = false;
    m_date_order = DateOrder::MDY;
    return true;
}

bool ServerConnection::EmptyTempTables() {
    // The server's own connection-local tables hold rows of this session only. Their list is
    // read again only when the connection-local schema changed since it was read.
    if (m_temp_table_deletes_schema != m_temp_schema) {
        m_temp_table_deletes.clear();
        // Forgotten before the list is read, so a read that fails leaves no version noted and the
        // next call reads again.
        m_temp_table_deletes_schema.reset();
        const StatementCache::Lease list(
            *m_statements, "SELECT name FROM temp.sqlite_master WHERE type = 'table'");
        if (!list.stmt())
            return false;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(list.stmt())) == SQLITE_ROW) {
            // Quoted as an identifier, with inner quotes doubled: a table named a"b becomes
            // "a""b".
            std::string quoted = "\"";
            for (const char c : ColumnText(list.stmt(), 0))
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            m_temp_table_deletes.push_back("DELETE FROM temp." + quoted + "\"");
        }
        // A list cut short by a failing read would leave some tables' rows to the next user.
        if (rc != SQLITE_DONE) {
            m_temp_table_deletes.clear();
            return false;
        }
        m_temp_table_deletes_schema = m_temp_schema;
    }
    for (const std::string& deletion : m_temp_table_deletes) {
        if (m_statements->Run(deletion.c_str()) != SQLITE_OK)
            return false;
    }
    // Read after the deletes, which raise the count themselves; an earlier reading would make the
    // next Suspend delete again for nothing.
    m_changes_when_emptied = sqlite3_total_changes64(m_db);
    return true;
}

// Takes up a connection that Suspend released, for a new request. A refused login throws before
// any member is changed.
void ServerConnection::Resume(const ConnectRequest& request) {
    // The credentials this connection verified need no login query; any others are checked.
    const unsigned long changes = LoginChanges();
    // The shortcut needs the same login name, an unchanged count of login changes and a password
    // matching the noted verification. A login altered since then goes back to the table, even
    // with the old password.
    const bool verified = request.login == m_login && changes == m_verified_changes &&
                          !m_verified_login.empty() &&
                          IsVerifiedLogin(m_verified_login, request.password);
    if (!verified) {
        std::string checked;
        if (!CheckLogin(*m_statements, request.login, request.password, &checked))
            throw m_personality->Raise(Condition::LoginFailed, request.login);
        m_verified_login = std::move(checked);
        m_verified_changes = changes;
    }
    std::string host =
        request.workstation_id.empty() ? platform::os::ComputerName() : request.workstation_id;
    std::string program =
        request.application_name.empty() ? ModuleName() : request.application_name;
    // The session id is resumed while the names are still in local variables, so if it throws, the
    // members keep their former values.
    m_session_id->Resume(SessionInfo{host, program, m_login});
    m_host_name = std::move(host);
    m_program_name = std::move(program);
    m_server_version = m_personality->dbms_version();
    SetBusyTimeout(request.busy_timeout_ms);
}

} // namespace platform::dbserver
