/*
 * Lends prepared statements from a map keyed by text, which fills up to its limit and evicts
 * nothing before the destructor. A lease takes an idle entry, or prepares the text and adds it
 * when there is room; otherwise it owns the statement and finalizes it. Run steps a kept statement
 * through such a lease and hands other texts to sqlite3_exec.
 */
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>

namespace platform::dbserver {

namespace {

// Texts a connection keeps prepared; the server's own texts are far fewer.
constexpr size_t kCacheSize = 64;

// A trailing comment is not blank, so "SELECT 1; -- x" is not kept.
bool IsBlank(const char* text) {
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != ';')
            return false;
    }
    return true;
}

} // namespace

StatementCache::~StatementCache() {
    for (const auto& [text, entry] : m_entries)
        sqlite3_finalize(entry.stmt);
}

StatementCache::Lease::Lease(StatementCache& cache, const char* sql) {
    const auto found = cache.m_entries.find(std::string_view(sql));
    if (found != cache.m_entries.end() && !found->second.in_use) {
        m_stmt = found->second.stmt;
        m_in_use = &found->second.in_use;
        *m_in_use = true;
        return;
    }
    // A text found here is already lent, so its entry must stay as it is for the other lease.
    const bool keep = found == cache.m_entries.end() && cache.m_entries.size() < kCacheSize;
    const char* tail = nullptr;
    m_rc = sqlite3_prepare_v3(cache.m_db, sql, -1, keep ? SQLITE_PREPARE_PERSISTENT : 0, &m_stmt,
                              &tail);
    if (m_rc != SQLITE_OK || !m_stmt)
        return;
    // Only a text of one statement is kept: a lease runs one statement.
    if (keep && IsBlank(tail)) {
        Entry& entry = cache.m_entries[sql];
        entry.stmt = m_stmt;
        entry.in_use = true;
        // The pointer stays valid while the map grows, as unordered_map never moves its elements
        // and no entry is erased.
        m_in_use = &entry.in_use;
    }
}

StatementCache::Lease::~Lease() {
    if (!m_in_use) {
        sqlite3_finalize(m_stmt);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    *m_in_use = false;
}

int StatementCache::Run(const char* sql) {
    {
        const Lease lease(*this, sql);
        if (lease.rc() != SQLITE_OK)
            return lease.rc();
        if (lease.kept()) {
            int rc;
            while ((rc = sqlite3_step(lease.stmt())) == SQLITE_ROW) {
            }
            return rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
    }
    // The lease has ended by now, so its own statement is finalized before the whole text runs
    // from its start.
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

} // namespace platform::dbserver
