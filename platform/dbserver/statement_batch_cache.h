#pragma once
// The statement batches a connection keeps: by the client's text, and by shape for the texts
// whose literals a lease binds as values (statement_shape.h), so that statements differing only
// in their values are prepared once. A client's text whose own shape was seen to translate into
// the shape its translation has (its literals kept as they stand) reaches that shape without
// being translated again. Bounded by a count of batches and by the memory of their
// prepared statements; the least recently used idle batches go first. A translation reads the
// column types of the schema (comparison_types.h) and the kinds of the values bound to its
// markers, with which a text with values is kept: once a batch that changes the schema ran, or
// another connection's change of the schema is seen (by the schema's version before a kept
// batch that writes is lent again, or after a query's statement that SQLite prepared again for
// it), every kept batch is forgotten. Belongs to one connection (and its thread); takes no lock;
// must end before its SQLite connection closes.

#include "platform/dbserver/personality.h"
#include "platform/dbserver/sql_value.h"

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::dbserver {

class ServedActions;
class StatementBatch;
struct StatementShape;

// A batch lent to one run: the cache's, or one made for this run alone (owned) while the cached
// one is in use. For a batch of a shape, literals holds the values of its ? markers, which the
// run binds in place of the caller's values.
struct BatchLease {
    StatementBatch* batch = nullptr;
    bool owned = false;
    std::vector<SqlValue> literals;
};

class StatementBatchCache {
public:
    // Batches kept at most, and the memory of their prepared statements and texts.
    static constexpr size_t kMaxBatches = 64;
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

    // served: the check its batches' statements pass when prepared (none: unchecked).
    explicit StatementBatchCache(sqlite3* db, ServedActions* served = nullptr);
    ~StatementBatchCache();
    StatementBatchCache(const StatementBatchCache&) = delete;
    StatementBatchCache& operator=(const StatementBatchCache&) = delete;

    // The batch of a text whose markers take values of the kinds marker_kinds (MarkerKinds of
    // comparison_types.h): translate gives its translation for those kinds when the text is not
    // kept (it may throw ServerError, which passes through).
    using Translator =
        std::function<Translation(std::string_view text, std::string_view marker_kinds)>;
    BatchLease CheckOut(std::string_view text, std::string_view marker_kinds,
                        const Translator& translate);
    // Gives the batch back (resets nothing: the run did) and keeps the cache in its bounds.
    void CheckIn(const BatchLease& lease);

private:
    struct Kept {
        std::unique_ptr<StatementBatch> batch;
        bool shape = false; // kept by shape, not by text
        size_t bytes = 0;   // the memory counted for it
    };
    using KeptList = std::list<Kept>;
    using Index = std::unordered_map<std::string_view, KeptList::iterator>;

    BatchLease Lend(KeptList::iterator kept);
    BatchLease Keep(std::unique_ptr<StatementBatch> batch, bool shape);
    // The lease of a shape's batch (of a query when reads is set); none (null batch) when the
    // shape cannot serve the text.
    BatchLease CheckOutShape(const std::string& sql, std::vector<SqlValue>& literals, bool reads);
    void Trim();
    // The kept entry of a lease that is no batch of its own.
    KeptList::iterator Find(const BatchLease& lease);
    KeptList::iterator Erase(KeptList::iterator kept);
    // Forgets every batch and shape: the idle ones now, those in use when they are checked in.
    void ForgetAll();
    // The schema's version number, which every change of the schema counts up; -1 unread.
    int SchemaVersion();
    // Forgets every batch when another connection changed the schema since it was last read, or
    // when its version cannot be read.
    bool ForgetAfterOtherSchema();
    // Whether the kept batch, about to be lent, was translated for a schema that another
    // connection has changed since (every batch is then forgotten).
    bool Stale(const StatementBatch& batch);
    // Whether the schema changed with the run of the batch: it changes the schema, or SQLite
    // prepared a statement of it again and the schema's version is another than last seen.
    bool SchemaChanged(StatementBatch& batch);
    // Whether the client's text (of shape client) translated into the shape translated as its
    // shape would translate: then every text of that client shape and the same kinds of literals
    // translates so. Remembers the answer under key.
    void NoteClientShape(const std::string& key, const StatementShape& client,
                         const StatementShape& translated, const Translator& translate);

    sqlite3* m_db;
    ServedActions* m_served;
    sqlite3_stmt* m_version_statement = nullptr; // PRAGMA schema_version, kept prepared
    int m_schema_version; // the schema's version when the kept translations were last checked
    KeptList m_kept;      // most recently used first
    Index m_texts;
    Index m_shapes;
    size_t m_bytes = 0;
    // Shapes that cannot stand for their texts (they do not prepare, or return rows); emptied
    // when it grows past kMaxBatches.
    std::unordered_set<std::string> m_refused;
    // The client shapes (with the kinds of their literals) seen: the translated shape each stands
    // for, or none when its texts must be translated one by one; emptied when it grows past
    // kMaxBatches.
    std::unordered_map<std::string, std::optional<std::string>> m_client_shapes;
};

} // namespace platform::dbserver
