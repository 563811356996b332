#pragma once
// A statement text of a client as the connection keeps it: the text, its translation (with the
// view texts to keep when it ran) and the SQLite statements it consists of, each prepared when a
// run first reaches it. Belongs to one connection (and its thread); finalizes its statements
// when destroyed.

#include "platform/dbserver/personality.h"

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::dbserver {

class ServedActions;

class StatementBatch {
public:
    // served: the check of the actions its statements ask for while they are prepared (none:
    // unchecked).
    StatementBatch(std::string text, Translation translation, ServedActions* served = nullptr);
    ~StatementBatch();
    StatementBatch(const StatementBatch&) = delete;
    StatementBatch& operator=(const StatementBatch&) = delete;

    // The client's text, the key of the connection's cache.
    const std::string& text() const { return m_text; }
    // The views the text creates or drops, with their creation texts.
    const std::vector<ViewTextChange>& view_texts() const { return m_view_texts; }
    // The transaction step that the text is, which has no statements of its own.
    TransactionStep transaction() const { return m_transaction; }
    // A statement of the batch creates, alters or drops an object: once it ran, the translations
    // that the connection keeps may no longer fit the schema.
    bool changes_schema() const { return m_changes_schema; }
    // The batch may write: one of its prepared statements writes, it holds several or none is
    // prepared yet.
    bool writes() const;
    // SQLite prepared a statement of the batch again since the last call, as it does after a
    // change of the schema (or where a bound value may change the plan of a query).
    bool PreparedAgain();
    // A run is using the batch.
    bool in_use = false;
    // The batch is no longer kept: its run's check-in deletes it.
    bool forgotten = false;

    // Statement i of the batch, prepared on db when needed; null past the last statement.
    // Returns the SQLite result code of a failed preparation in rc (else SQLITE_OK).
    sqlite3_stmt* At(sqlite3* db, size_t i, int& rc);
    // True when nothing but blanks and semicolons follows statement i (which must be prepared).
    bool IsLast(size_t i) const;
    // Resets every prepared statement, so none holds a read snapshot or a lock.
    void Reset();
    // What a reader made of the columns of the prepared statement stmt of the batch in an
    // earlier run, kept until SQLite prepares the statement again (as it does after a change of
    // the schema); null when none is kept.
    std::shared_ptr<const void> ReaderColumns(sqlite3_stmt* stmt) const;
    void KeepReaderColumns(sqlite3_stmt* stmt, std::shared_ptr<const void> columns);
    // Bytes held by the texts and the statements prepared so far.
    size_t memory() const;

private:
    struct Prepared {
        sqlite3_stmt* stmt;
        size_t end; // offset in m_sql just behind the statement
    };

    std::string m_text;
    std::string m_sql;
    std::vector<ViewTextChange> m_view_texts;
    TransactionStep m_transaction;
    bool m_changes_schema;
    std::vector<Prepared> m_statements;
    ServedActions* m_served;
    int m_preparations = 0; // of the statements again, when PreparedAgain last counted them
    // The reader's columns, the statement they describe and its count of preparations then.
    std::shared_ptr<const void> m_reader_columns;
    sqlite3_stmt* m_reader_columns_of = nullptr;
    int m_reader_columns_preparations = 0;
};

} // namespace platform::dbserver
