#include "platform/dbserver/statement_run.h"

#include "platform/dbserver/bind_value.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/statement_batch.h"

#include <optional>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

constexpr const char* kSavepoint = "vtl_batch";

// True for the statements whose changed rows the server counts: INSERT, UPDATE, DELETE.
bool CountsRows(sqlite3_stmt* stmt) {
    if (sqlite3_stmt_readonly(stmt))
        return false;
    const char* sql = sqlite3_sql(stmt);
    while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r' || *sql == ';')
        ++sql;
    for (const char* word : {"INSERT", "UPDATE", "DELETE", "REPLACE", "WITH"}) {
        if (strncasecmp(sql, word, std::char_traits<char>::length(word)) == 0)
            return true;
    }
    return false;
}

} // namespace

StatementRun::StatementRun(ServerConnection& connection, std::string_view text,
                           const std::vector<SqlValue>& values)
    : m_connection(connection), m_lease(connection.CheckOut(text, values)) {
    StatementBatch& batch = *m_lease.batch;
    sqlite3* db = connection.handle();
    // Set once the text's unit has begun: whether it has a transaction of its own.
    std::optional<bool> own;
    try {
        if (batch.transaction() != TransactionStep::None) {
            connection.RunTransactionStep(batch.transaction());
            return;
        }
        int rc = SQLITE_OK;
        sqlite3_stmt* first = batch.At(db, 0, rc);
        if (rc != SQLITE_OK)
            connection.ThrowSqliteError();
        // A text of several statements, or one that keeps view texts, runs as one.
        if (first && (!batch.IsLast(0) || !batch.view_texts().empty()))
            own = connection.BeginUnit(kSavepoint);
        // The values of a shape's markers are its literals, read as SQLite reads them.
        const bool lifted = !m_lease.literals.empty();
        const std::vector<SqlValue>& bound = lifted ? m_lease.literals : values;
        size_t next_value = 0;
        for (size_t i = 0;; ++i) {
            sqlite3_stmt* stmt = i == 0 ? first : batch.At(db, i, rc);
            if (rc != SQLITE_OK)
                connection.ThrowSqliteError();
            if (!stmt)
                break;
            const int markers = sqlite3_bind_parameter_count(stmt);
            for (int marker = 1; marker <= markers; ++marker, ++next_value) {
                if (next_value >= bound.size())
                    throw connection.personality().Raise(Condition::MissingParameterValue,
                                                         std::string());
                BindValue(stmt, marker, bound[next_value],
                          !lifted && connection.personality().empty_text_is_null());
            }
            const bool counts = CountsRows(stmt);
            const std::int64_t changes_before = sqlite3_total_changes64(db);
            m_last = stmt;
            Step();
            if (!batch.IsLast(i)) {
                while (m_has_row)
                    Step();
                sqlite3_reset(stmt);
            }
            if (counts) {
                // A statement run to its end counts its own rows, not those its triggers or
                // cascades changed, as the servers count; one still giving rows counts the
                // changes so far.
                const std::int64_t changed = m_has_row
                                                 ? sqlite3_total_changes64(db) - changes_before
                                                 : sqlite3_changes64(db);
                m_records_affected = (m_records_affected < 0 ? 0 : m_records_affected) + changed;
            }
            if (batch.IsLast(i))
                break;
        }
        connection.KeepViewTexts(batch.view_texts());
        if (own)
            connection.CommitUnit(kSavepoint, *own);
    } catch (...) {
        batch.Reset();
        if (own)
            connection.RollbackUnit(kSavepoint, *own);
        if (connection.xact_abort())
            connection.AbortTransaction();
        connection.CheckIn(m_lease);
        throw;
    }
}

StatementRun::~StatementRun() {
    m_lease.batch->Reset();
    m_connection.CheckIn(m_lease);
}

bool StatementRun::returns_rows() const {
    return m_last && sqlite3_column_count(m_last) > 0;
}

void StatementRun::Step() {
    const int rc = sqlite3_step(m_last);
    if (rc == SQLITE_ROW) {
        m_has_row = true;
        return;
    }
    m_has_row = false;
    if (rc != SQLITE_DONE)
        m_connection.ThrowSqliteError();
}

void StatementRun::Next() {
    if (m_has_row)
        Step();
}

void StatementRun::Restart() {
    if (!m_last)
        return;
    if (!sqlite3_stmt_readonly(m_last))
        throw ServerError(ErrorKind::NotSupported,
                          "The rows of a statement that writes cannot be read again.");
    sqlite3_reset(m_last);
    Step();
}

std::shared_ptr<const void> StatementRun::ReaderColumns() const {
    return m_lease.batch->ReaderColumns(m_last);
}

void StatementRun::KeepReaderColumns(std::shared_ptr<const void> columns) {
    if (m_last != nullptr)
        m_lease.batch->KeepReaderColumns(m_last, std::move(columns));
}

} // namespace platform::dbserver
