#include "platform/dbserver/statement_batch_cache.h"

#include "platform/dbserver/comparison_types.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_batch.h"
#include "platform/dbserver/statement_shape.h"

#include <sqlite3.h>

namespace platform::dbserver {

namespace {

// The key of a client's shape: its text and the kinds of its literals. A translation may read a
// literal by its kind (a text meeting a column, the empty text that Oracle holds as NULL), so
// only texts whose literals are of the same kinds share a translation.
std::string ClientShapeKey(const StatementShape& shape) {
    std::string key;
    key.reserve(shape.sql.size() + shape.literals.size() + 1);
    for (const SqlValue& literal : shape.literals) {
        switch (literal.kind) {
        case SqlValue::Kind::Integer:
            key += 'i';
            break;
        case SqlValue::Kind::Real:
            key += 'r';
            break;
        default:
            key += literal.bytes.empty() ? 'e' : 't';
            break;
        }
    }
    key += ':';
    key += shape.sql;
    return key;
}

bool SameValues(const std::vector<SqlValue>& a, const std::vector<SqlValue>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].integer != b[i].integer || a[i].real != b[i].real ||
            a[i].bytes != b[i].bytes)
            return false;
    }
    return true;
}

} // namespace

StatementBatchCache::StatementBatchCache(sqlite3* db, ServedActions* served)
    : m_db(db), m_served(served) {
    if (sqlite3_prepare_v3(db, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT,
                           &m_version_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_version_statement);
        m_version_statement = nullptr;
    }
    m_schema_version = SchemaVersion();
}

StatementBatchCache::~StatementBatchCache() {
    sqlite3_finalize(m_version_statement);
}

int StatementBatchCache::SchemaVersion() {
    if (!m_version_statement)
        return -1;
    const int version = sqlite3_step(m_version_statement) == SQLITE_ROW
                            ? sqlite3_column_int(m_version_statement, 0)
                            : -1;
    sqlite3_reset(m_version_statement);
    return version;
}

bool StatementBatchCache::ForgetAfterOtherSchema() {
    // A version that cannot be read may be another: the translations are made anew.
    const int version = SchemaVersion();
    if (version == m_schema_version && version != -1)
        return false;
    m_schema_version = version;
    ForgetAll();
    // The connection reads the new schema (which the translations ask for their column types)
    // once a statement that uses it meets the change.
    sqlite3_exec(m_db, "SELECT 1 FROM sqlite_schema LIMIT 0", nullptr, nullptr, nullptr);
    return true;
}

bool StatementBatchCache::Stale(const StatementBatch& batch) {
    // A query that met another connection's change is told by its new preparation when it ran
    // (SchemaChanged); a statement that writes is checked before, as a run of its old translation
    // may change what the new one would refuse. Reading the version costs about as much as a
    // query by key, so queries are not checked.
    return batch.writes() && ForgetAfterOtherSchema();
}

BatchLease StatementBatchCache::Lend(KeptList::iterator kept) {
    m_kept.splice(m_kept.begin(), m_kept, kept);
    kept->batch->in_use = true;
    return BatchLease{kept->batch.get(), false, {}};
}

BatchLease StatementBatchCache::Keep(std::unique_ptr<StatementBatch> batch, bool shape) {
    m_kept.push_front(Kept{std::move(batch), shape, 0});
    (shape ? m_shapes : m_texts).emplace(m_kept.front().batch->text(), m_kept.begin());
    m_kept.front().batch->in_use = true;
    return BatchLease{m_kept.front().batch.get(), false, {}};
}

BatchLease StatementBatchCache::CheckOut(std::string_view text, std::string_view marker_kinds,
                                         const Translator& translate) {
    // A text with values for its markers is kept with their kinds, which type its comparisons.
    std::string with_kinds;
    if (!marker_kinds.empty()) {
        with_kinds.reserve(text.size() + marker_kinds.size() + 1);
        with_kinds = text;
        with_kinds += '\0';
        with_kinds += marker_kinds;
    }
    const std::string_view kept_as = marker_kinds.empty() ? text : std::string_view(with_kinds);
    const auto found = m_texts.find(kept_as);
    if (found != m_texts.end()) {
        StatementBatch* batch = found->second->batch.get();
        if (batch->in_use) // a second run of the same text at once gets a batch of its own
            return BatchLease{
                new StatementBatch(batch->text(), translate(text, marker_kinds)), true, {}};
        if (Stale(*batch)) // every batch is forgotten: the text is translated anew
            return CheckOut(text, marker_kinds, translate);
        return Lend(found->second);
    }
    if (!marker_kinds.empty())
        return Keep(std::make_unique<StatementBatch>(std::move(with_kinds),
                                                     translate(text, marker_kinds), m_served),
                    false);
    // A text whose client shape is known to translate into a shape binds its own literals there.
    std::optional<StatementShape> client = LiftLiterals(text);
    std::string key;
    if (client && !client->calls) {
        key = ClientShapeKey(*client);
        const auto known = m_client_shapes.find(key);
        if (known != m_client_shapes.end() && known->second) {
            BatchLease lease = CheckOutShape(*known->second, client->literals, client->reads);
            if (lease.batch)
                return lease;
        }
    }
    Translation translation = translate(text, {});
    if (translation.view_texts.empty() && translation.transaction == TransactionStep::None) {
        if (std::optional<StatementShape> shape = LiftLiterals(translation.sql)) {
            // Checked at the second text of a translated shape: a shape met once costs no more.
            if (!key.empty() && m_shapes.count(shape->sql) && !m_client_shapes.count(key))
                NoteClientShape(key, *client, *shape, translate);
            BatchLease lease = CheckOutShape(shape->sql, shape->literals, shape->reads);
            if (lease.batch)
                return lease;
        }
    }
    return Keep(
        std::make_unique<StatementBatch>(std::string(text), std::move(translation), m_served),
        false);
}

BatchLease StatementBatchCache::CheckOutShape(const std::string& sql,
                                              std::vector<SqlValue>& literals, bool reads) {
    BatchLease lease;
    const auto found = m_shapes.find(sql);
    if (found != m_shapes.end()) {
        if (found->second->batch->in_use || Stale(*found->second->batch))
            return lease; // the text runs on a batch of its own, or is translated anew
        lease = Lend(found->second);
    } else {
        if (m_refused.count(sql))
            return lease;
        auto made = std::make_unique<StatementBatch>(
            sql, Translation{sql, {}, TransactionStep::None}, m_served);
        // A shape stands for its texts only as one statement that writes and returns no rows, or
        // one query that only reads; the text itself gives the error of one that does not
        // prepare.
        int rc = SQLITE_OK;
        sqlite3_stmt* stmt = made->At(m_db, 0, rc);
        const bool fits =
            stmt && (reads ? sqlite3_stmt_readonly(stmt) != 0
                           : sqlite3_column_count(stmt) == 0 && !sqlite3_stmt_readonly(stmt));
        if (!fits || !made->IsLast(0) ||
            sqlite3_bind_parameter_count(stmt) != static_cast<int>(literals.size())) {
            if (m_refused.size() >= kMaxBatches)
                m_refused.clear();
            m_refused.insert(sql);
            return lease;
        }
        lease = Keep(std::move(made), true);
    }
    lease.literals = std::move(literals);
    return lease;
}

void StatementBatchCache::NoteClientShape(const std::string& key, const StatementShape& client,
                                          const StatementShape& translated,
                                          const Translator& translate) {
    // The literals must pass the translation as they stand (the same values in the same order)
    // and the client's shape, markers in their places, must translate into the translated shape.
    std::optional<std::string> stands_for;
    if (client.reads == translated.reads && SameValues(client.literals, translated.literals)) {
        try {
            Translation shape = translate(client.sql, MarkerKinds(client.literals));
            if (shape.view_texts.empty() && shape.sql == translated.sql)
                stands_for = translated.sql;
        } catch (const ServerError&) {
            // A shape the translation refuses stands for nothing.
        }
    }
    if (m_client_shapes.size() >= kMaxBatches)
        m_client_shapes.clear();
    m_client_shapes.emplace(key, std::move(stands_for));
}

bool StatementBatchCache::SchemaChanged(StatementBatch& batch) {
    if (batch.changes_schema()) {
        m_schema_version = SchemaVersion();
        return true;
    }
    // A statement prepared again may have met another connection's change of the schema.
    if (!batch.PreparedAgain())
        return false;
    const int version = SchemaVersion();
    const bool changed = version != m_schema_version;
    m_schema_version = version;
    return changed;
}

void StatementBatchCache::CheckIn(const BatchLease& lease) {
    // A translation reads the column types of the schema it was made with.
    const bool schema_changed = SchemaChanged(*lease.batch);
    if (lease.owned) {
        delete lease.batch;
        if (schema_changed)
            ForgetAll();
        return;
    }
    lease.batch->in_use = false;
    if (lease.batch->forgotten || schema_changed) {
        Erase(Find(lease));
        if (schema_changed)
            ForgetAll();
        return;
    }
    // Statements are prepared as runs reach them: the batch's memory is counted again here. A
    // lease of a shape always carries its literals.
    Kept& kept = *Find(lease);
    m_bytes -= kept.bytes;
    kept.bytes = lease.batch->memory();
    m_bytes += kept.bytes;
    Trim();
}

StatementBatchCache::KeptList::iterator StatementBatchCache::Find(const BatchLease& lease) {
    // A lease of a shape always carries its literals.
    const Index& index = lease.literals.empty() ? m_texts : m_shapes;
    return index.at(lease.batch->text());
}

StatementBatchCache::KeptList::iterator StatementBatchCache::Erase(KeptList::iterator kept) {
    (kept->shape ? m_shapes : m_texts).erase(kept->batch->text());
    m_bytes -= kept->bytes;
    return m_kept.erase(kept);
}

void StatementBatchCache::ForgetAll() {
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->batch->in_use) {
            it->batch->forgotten = true;
            ++it;
        } else {
            it = Erase(it);
        }
    }
    m_refused.clear();
    m_client_shapes.clear();
}

void StatementBatchCache::Trim() {
    for (auto it = m_kept.end();
         it != m_kept.begin() && (m_kept.size() > kMaxBatches || m_bytes > kMaxBytes);) {
        --it;
        if (it->batch->in_use)
            continue;
        it = Erase(it);
    }
}

} // namespace platform::dbserver
