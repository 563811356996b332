#include "platform/dbserver/statement_batch.h"

#include "platform/dbserver/served_actions.h"

#include <cstring>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

bool IsBlankFrom(const std::string& sql, size_t offset) {
    for (size_t i = offset; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != ';')
            return false;
    }
    return true;
}

bool StartsWithSchemaWord(const std::string& sql, size_t i) {
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n' || sql[i] == '\r'))
        ++i;
    for (const char* word : {"CREATE", "ALTER", "DROP"}) {
        const size_t length = strlen(word);
        if (sql.size() - i >= length && strncasecmp(sql.c_str() + i, word, length) == 0)
            return true;
    }
    return false;
}

// Whether a statement of the SQL (its first, or one behind a ";" outside quotes) creates,
// alters or drops an object.
bool ChangesSchema(const std::string& sql) {
    if (StartsWithSchemaWord(sql, 0))
        return true;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"' || c == '[') {
            quote = c == '[' ? ']' : c;
        } else if (c == ';' && StartsWithSchemaWord(sql, i + 1)) {
            return true;
        }
    }
    return false;
}

} // namespace

StatementBatch::StatementBatch(std::string text, Translation translation, ServedActions* served)
    : m_text(std::move(text)), m_sql(std::move(translation.sql)),
      m_view_texts(std::move(translation.view_texts)), m_transaction(translation.transaction),
      m_changes_schema(ChangesSchema(m_sql)), m_served(served) {}

StatementBatch::~StatementBatch() {
    for (const Prepared& prepared : m_statements)
        sqlite3_finalize(prepared.stmt);
}

sqlite3_stmt* StatementBatch::At(sqlite3* db, size_t i, int& rc) {
    rc = SQLITE_OK;
    while (m_statements.size() <= i) {
        const size_t start = m_statements.empty() ? 0 : m_statements.back().end;
        if (IsBlankFrom(m_sql, start))
            return nullptr;
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const ServedActions::Checking checking(m_served);
        rc = sqlite3_prepare_v3(db, m_sql.c_str() + start, static_cast<int>(m_sql.size() - start),
                                SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        if (rc != SQLITE_OK)
            return nullptr;
        const size_t end = static_cast<size_t>(tail - m_sql.c_str());
        if (!stmt) // only a comment was left
            return nullptr;
        m_statements.push_back(Prepared{stmt, end});
    }
    return m_statements[i].stmt;
}

bool StatementBatch::IsLast(size_t i) const {
    return IsBlankFrom(m_sql, m_statements[i].end);
}

size_t StatementBatch::memory() const {
    size_t bytes = sizeof *this + m_text.capacity() + m_sql.capacity();
    for (const ViewTextChange& change : m_view_texts)
        bytes += change.view.capacity() + change.text.capacity();
    for (const Prepared& prepared : m_statements)
        bytes +=
            static_cast<size_t>(sqlite3_stmt_status(prepared.stmt, SQLITE_STMTSTATUS_MEMUSED, 0));
    return bytes;
}

bool StatementBatch::writes() const {
    return m_statements.size() != 1 || !IsLast(0) || !sqlite3_stmt_readonly(m_statements[0].stmt);
}

bool StatementBatch::PreparedAgain() {
    int preparations = 0;
    for (const Prepared& prepared : m_statements)
        preparations += sqlite3_stmt_status(prepared.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    const bool again = preparations != m_preparations;
    m_preparations = preparations;
    return again;
}

void StatementBatch::Reset() {
    for (const Prepared& prepared : m_statements)
        sqlite3_reset(prepared.stmt);
}

std::shared_ptr<const void> StatementBatch::ReaderColumns(sqlite3_stmt* stmt) const {
    if (stmt == nullptr || stmt != m_reader_columns_of ||
        sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != m_reader_columns_preparations)
        return nullptr;
    return m_reader_columns;
}

void StatementBatch::KeepReaderColumns(sqlite3_stmt* stmt, std::shared_ptr<const void> columns) {
    m_reader_columns = std::move(columns);
    m_reader_columns_of = stmt;
    m_reader_columns_preparations = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

} // namespace platform::dbserver
