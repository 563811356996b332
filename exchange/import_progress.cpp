// The staged structure of an element and the steps of each element's import.
#include "exchange/import_progress.h"

#include "base/trimmed_text.h"
#include "database/connection_factory.h"
#include "database/operation_unit.h"
#include "database/text_query.h"
#include "exchange/import_refusal.h"
#include "exchange/staging_tables.h"
#include "interfaces/session.h"
#include "platform/com/com_error.h"

#include <cstdlib>

namespace exchange {

namespace {

constexpr int kLogCode = 2071;

// The decimal numbers of the keys.
KeySet DecimalKeys(const KeySet& keys) {
    KeySet decimal;
    for (const std::string& key : keys)
        if (IsDecimalNumber(key))
            decimal.insert(key);
    return decimal;
}

} // namespace

std::string StepsSet(CVantrelConnection& connection, int steps) {
    const std::string done = "COALESCE(QEL_IMP_DONE, 0)";
    const std::string bits = std::to_string(steps);
    return "QEL_IMP_DONE = " + done + " + " + bits + " - " +
           connection.GetBitAndExpression(done, bits, "");
}

ImportProgress::ImportProgress(ISession& session, std::string elements, std::string links)
    : m_session(session), m_elements(std::move(elements)), m_links(std::move(links)),
      m_connection(&session, database::kDefaultConnectionName) {}

_Connection* ImportProgress::Connection() {
    if (_Connection* held = COperationUnit::HeldConnection(m_connection.GetEntry()))
        return held;
    return m_connection.GetADOConnection();
}

std::optional<std::vector<std::vector<std::string>>>
ImportProgress::Rows(const std::string& query) {
    try {
        return database::RowTexts(Connection(), query);
    } catch (const _com_error& error) {
        m_failure = ServerReason(error);
        m_session.ReportComError(error, kLogCode);
    } catch (long) {
        m_failure = "a value of \"" + query + "\" cannot be read as text";
        m_session.ReportErrorInfo(kLogCode);
    }
    return std::nullopt;
}

bool ImportProgress::AddStepsColumn() {
    return AddMissingColumn(m_session, m_elements, "QEL_IMP_DONE", "int", m_failure);
}

std::optional<StepsByKey> ImportProgress::Structure(const std::string& key) {
    StepsByKey reached;
    KeySet seen{CanonicalKey(key)};
    KeySet frontier = DecimalKeys(seen);
    while (!frontier.empty()) {
        const std::optional<StepsByKey> staged = Done(frontier);
        if (!staged)
            return std::nullopt;
        reached.insert(staged->begin(), staged->end());
        frontier.clear();
        if (m_links.empty())
            break;
        KeySet stagedKeys;
        for (const auto& [found, steps] : *staged)
            stagedKeys.insert(found);
        // Each key stands in two lists of the statement.
        for (const std::string& list : ListsOf(stagedKeys, kMaxListItems / 2)) {
            const auto rows =
                Rows("SELECT PARENT_QELKEY, CHILD_QELKEY FROM " + m_links +
                     " WHERE PARENT_QELKEY IN (" + list + ") OR CHILD_QELKEY IN (" + list + ")");
            if (!rows)
                return std::nullopt;
            for (const auto& row : *rows)
                for (const std::string& end : row)
                    if (const std::string other = CanonicalKey(end);
                        IsDecimalNumber(other) && seen.insert(other).second)
                        frontier.insert(other);
        }
    }
    return reached;
}

std::optional<StepsByKey> ImportProgress::Done(const KeySet& keys) {
    StepsByKey done;
    for (const std::string& list : ListsOf(DecimalKeys(keys))) {
        const auto rows = Rows("SELECT QELKEY, QEL_IMP_DONE FROM " + m_elements +
                               " WHERE QELKEY IN (" + list + ")");
        if (!rows)
            return std::nullopt;
        for (const auto& row : *rows)
            if (const std::string found = CanonicalKey(row.at(0)); IsDecimalNumber(found))
                done[found] = std::atoi(row.at(1).c_str());
    }
    return done;
}

bool ImportProgress::StructureArrived(const std::string& key) {
    if (!IsDecimalNumber(key))
        return false;
    try {
        const auto rows = database::RowTexts(
            Connection(), "SELECT QEL_IMP_DONE FROM " + m_elements + " WHERE QELKEY = " + key);
        return rows.size() == 1 && (std::atoi(rows[0].at(0).c_str()) & kStepStructureDone) != 0;
    } catch (const _com_error&) {
    } catch (long) {
    }
    return false;
}

bool ImportProgress::Record(const std::string& key, int steps, const std::string& target) {
    if (!IsDecimalNumber(key))
        return true;
    std::string assignments = StepsSet(m_connection, steps);
    if (!target.empty())
        assignments += ", QEL_IMP_TARGET = '" + database::QuoteLiteral(target) + "'";
    try {
        const std::string update =
            "UPDATE " + m_elements + " SET " + assignments + " WHERE QELKEY = " + key;
        database::RunText(Connection(), update);
        return true;
    } catch (const _com_error& error) {
        m_failure = ServerReason(error);
        m_session.ReportComError(error, kLogCode);
    }
    return false;
}

std::string ImportProgress::Target(const std::string& key) {
    if (!IsDecimalNumber(key))
        return "";
    const auto rows = Rows("SELECT QEL_IMP_TARGET FROM " + m_elements + " WHERE QELKEY = " + key);
    return !rows || rows->empty() || rows->front().empty() ? "" : rows->front().front();
}

std::optional<ConflictsByKey> ImportProgress::Conflicts(const std::string& table,
                                                        const KeySet& keys,
                                                        const std::string& condition) {
    ConflictsByKey conflicts;
    const std::string conflict =
        m_connection.GetBitAndExpression("QEL_IMP_STATUS", "1", "= 1 AND QEL_IMP_STATUS > 0");
    // The list may stand twice in the condition.
    for (const std::string& list : ListsOf(DecimalKeys(keys), kMaxListItems / 2)) {
        std::string selected = condition;
        for (std::size_t at = selected.find("{}"); at != std::string::npos;
             at = selected.find("{}", at + list.size()))
            selected.replace(at, 2, list);
        const auto rows = Rows("SELECT QELKEY, QEL_CONFLICT_DESC FROM " + table + " WHERE " +
                               conflict + " AND (" + selected + ")");
        if (!rows)
            return std::nullopt;
        for (const auto& row : *rows) {
            const std::string key = CanonicalKey(row.at(0));
            const std::string description = base::TrimmedText(row.at(1));
            conflicts[key] = description.empty() ? "QELKEY " + key + " is a conflict" : description;
        }
    }
    return conflicts;
}

std::optional<ConflictsByKey> ImportProgress::HistoryConflicts(const std::string& history) {
    const auto rows = Rows("SELECT QELKEY, QEL_CONFLICT_DESC FROM " + history +
                           " WHERE QEL_MARK_FLAG = 1 AND QEL_CONFLICT_DESC IS NOT NULL");
    if (!rows)
        return std::nullopt;
    ConflictsByKey conflicts;
    for (const auto& row : *rows)
        if (const std::string description = base::TrimmedText(row.at(1)); !description.empty())
            conflicts[CanonicalKey(row.at(0))] = description;
    return conflicts;
}

std::optional<ConflictsByKey> ImportProgress::ElementConflicts(const KeySet& keys) {
    return Conflicts(m_elements, keys, "QELKEY IN ({})");
}

std::optional<ConflictsByKey> ImportProgress::LinkConflicts(const KeySet& keys) {
    if (m_links.empty())
        return ConflictsByKey{};
    return Conflicts(m_links, keys, "PARENT_QELKEY IN ({}) OR CHILD_QELKEY IN ({})");
}

bool ImportProgress::RecordStructureDone(const KeySet& keys) {
    // The step is set where it is missing, in the statement that reads the row: never added twice.
    const std::string step = std::to_string(kStepStructureDone);
    const std::string missing =
        m_connection.GetBitAndExpression("COALESCE(QEL_IMP_DONE, 0)", step, "= 0");
    for (const std::string& list : ListsOf(DecimalKeys(keys))) {
        try {
            const std::string update = "UPDATE " + m_elements +
                                       " SET QEL_IMP_DONE = COALESCE(QEL_IMP_DONE, 0) + " + step +
                                       " WHERE QELKEY IN (" + list + ") AND " + missing;
            database::RunText(Connection(), update);
        } catch (const _com_error& error) {
            m_failure = ServerReason(error);
            m_session.ReportComError(error, kLogCode);
            return false;
        }
    }
    return true;
}

} // namespace exchange
