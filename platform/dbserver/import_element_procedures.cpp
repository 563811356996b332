// The import's copy procedures of the system's schema, and the owner change of a new staging
// table:
// - qel_import_element(table, n), qel_import_xref(table, n), qel_import_history(table, n): each
//   row of the staging table with QEL_MARK_FLAG 1 whose QEL_IMP_STATUS lacks the conflict bit 1
//   is inserted into its target table, or updated there when its QELKEY exists. The targets come
//   from the row's QEL_EXP_TABLES (names joined by ","): ELEMENT for elements, XREF_ELEMENT for
//   links (either also when the list is empty), an existing HISTORY_ table with QELKEY and IDENT
//   for history rows. A row whose list names any other table is left out as a conflict (the
//   conflict bit 1 set in its QEL_IMP_STATUS), the reason written to its QEL_CONFLICT_DESC, so
//   that a package cannot write into another table of the system; so is
//   a history row whose key is another history row here: of another IDENT, without an IDENT on
//   either side, or of another REVISION where both tables hold one. Only
//   the columns that staging table and target share are copied, never the staging columns. The
//   number is not used.
// - sp_changeobjectowner(table, owner): the table must exist and the owner be dbo; there are no
//   owners here, so nothing changes.
// Table names enter the statements as the catalogue spells them, quoted; values of staged rows
// only as bound parameters. Each call is one unit of work: a failure undoes it and fails the call
// with the server's error; success returns 0.
#include "platform/dbserver/personality.h"
#include "platform/dbserver/schema_names.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/staging_table_access.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>
#include <strings.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::dbserver {

namespace {

using namespace staging;

enum class Kind { Element, Link, History };

constexpr const char* kSelected =
    " WHERE s.QEL_MARK_FLAG = 1 AND (s.QEL_IMP_STATUS IS NULL OR (s.QEL_IMP_STATUS & 1) = 0)";

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The distinct QEL_EXP_TABLES values of the rows to copy.
std::vector<std::optional<std::string>> TableLists(ServerConnection& connection,
                                                   const std::string& table) {
    const std::string sql = "SELECT DISTINCT s.QEL_EXP_TABLES FROM " + table + " AS s" + kSelected;
    const StatementCache::Lease lease(connection.statements(), sql.c_str());
    if (lease.stmt() == nullptr)
        connection.ThrowSqliteError();
    std::vector<std::optional<std::string>> lists;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(lease.stmt())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(lease.stmt(), 0));
        lists.push_back(text != nullptr ? std::optional<std::string>(text) : std::nullopt);
    }
    if (rc != SQLITE_DONE)
        connection.ThrowSqliteError();
    return lists;
}

// The target table of a listed name as the catalogue spells it; none when the name is no table
// of the kind.
std::optional<std::string> Target(ServerConnection& connection, Kind kind,
                                  const std::string& name) {
    const char* fixed = kind == Kind::Element ? "ELEMENT"
                        : kind == Kind::Link  ? "XREF_ELEMENT"
                                              : nullptr;
    if (fixed != nullptr ? strcasecmp(name.c_str(), fixed) != 0
                         : strncasecmp(name.c_str(), "HISTORY_", 8) != 0)
        return std::nullopt;
    std::optional<std::string> table = connection.schema_names().Object(name);
    if (!table)
        return std::nullopt;
    const std::vector<Column> columns = ColumnsOf(connection, *table);
    if (FindColumn(columns, "QELKEY") == nullptr ||
        (kind == Kind::History && FindColumn(columns, "IDENT") == nullptr))
        return std::nullopt;
    return table;
}

// The names of the list, split at "," and trimmed; the kind's table for an empty list of
// elements or links.
std::vector<std::string> ListedNames(Kind kind, const std::optional<std::string>& list) {
    std::vector<std::string> names;
    const std::string text = list.value_or("");
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (std::string name = Trimmed(text.substr(start, comma - start)); !name.empty())
            names.push_back(std::move(name));
        start = comma + 1;
    }
    if (names.empty() && kind != Kind::History)
        names.push_back(kind == Kind::Element ? "ELEMENT" : "XREF_ELEMENT");
    return names;
}

// Inserts the selected rows of the list into the target, or updates them where the key exists.
// A history row whose key is another history row here (two installations that share a key range)
// is left out, the reason written to its QEL_CONFLICT_DESC: a row of another identifier, or of
// none, belongs to another element, one of another revision to another state of it.
void Copy(ServerConnection& connection, const StagingTable& staging, const std::string& target,
          const std::optional<std::string>& list, Kind kind) {
    const std::vector<Column> columns = ColumnsOf(connection, target);
    std::string names;
    std::string values;
    std::string updates;
    for (const Column& column : staging.columns) {
        const Column* shared = FindColumn(columns, column.name.c_str());
        if (IsStagingColumn(column.name) || shared == nullptr)
            continue;
        const std::string name = QuotedName(shared->name);
        names += (names.empty() ? "" : ", ") + name;
        values += (values.empty() ? "s." : ", s.") + QuotedName(column.name);
        if (strcasecmp(shared->name.c_str(), "QELKEY") != 0)
            updates += (updates.empty() ? "" : ", ") + name + " = excluded." + name;
    }
    std::string apart;
    if (kind == Kind::History && FindColumn(staging.columns, "IDENT") != nullptr) {
        const bool revisions = FindColumn(staging.columns, "REVISION") != nullptr &&
                               FindColumn(columns, "REVISION") != nullptr;
        // The same element: an identifier on both sides, and the same one.
        const std::string element =
            "(nullif(rtrim(t.IDENT), '') = nullif(rtrim(s.IDENT), '') COLLATE NOCASE) IS 1";
        const std::string revision =
            revisions ? " AND coalesce(rtrim(t.REVISION), '') = coalesce(rtrim(s.REVISION), '') "
                        "COLLATE NOCASE"
                      : "";
        const std::string here =
            "SELECT 1 FROM main." + QuotedName(target) + " t WHERE t.QELKEY = s.QELKEY AND ";
        const std::string other = "EXISTS (" + here + "NOT (" + element + revision + "))";
        apart = " AND NOT " + other;
        Run(connection,
            "UPDATE main." + QuotedName(staging.name) +
                " AS s SET QEL_CONFLICT_DESC = substr('not imported: QELKEY ' || s.QELKEY || ' is "
                "a history row of another ' || CASE WHEN EXISTS (" +
                here + element + ") THEN 'revision' ELSE 'element' END || ' here', 1, 255)" +
                kSelected + " AND s.QEL_EXP_TABLES IS ?1 AND " + other,
            {list});
    }
    Run(connection,
        "INSERT INTO main." + QuotedName(target) + " (" + names + ") SELECT " + values +
            " FROM main." + QuotedName(staging.name) + " AS s" + kSelected +
            " AND s.QEL_EXP_TABLES IS ?1" + apart + " ON CONFLICT (QELKEY) DO " +
            (updates.empty() ? "NOTHING" : "UPDATE SET " + updates),
        {list});
}

int Import(ProcedureCall& call, const char* procedure, Kind kind) {
    ServerConnection& connection = call.connection;
    const StagingTable staging = OpenStagingTable(
        call, procedure,
        {"QELKEY", "QEL_MARK_FLAG", "QEL_IMP_STATUS", "QEL_EXP_TABLES", "QEL_CONFLICT_DESC"});
    const std::string table = "main." + QuotedName(staging.name);
    for (const std::optional<std::string>& list : TableLists(connection, table)) {
        const std::vector<std::string> names = ListedNames(kind, list);
        std::vector<std::string> targets;
        std::string refused = names.empty() ? "no history table" : "";
        for (const std::string& name : names) {
            const std::optional<std::string> target = Target(connection, kind, name);
            if (!target) {
                refused = name;
                break;
            }
            targets.push_back(*target);
        }
        if (!refused.empty()) {
            const std::string reason = "not imported: QEL_EXP_TABLES names " + refused;
            // A conflict like a key another record bears here: the import leaves the row out
            // and tells the reason, and no later step of the import takes it for copied.
            Run(connection,
                "UPDATE " + table +
                    " AS s SET QEL_CONFLICT_DESC = ?2, QEL_IMP_STATUS = "
                    "coalesce(s.QEL_IMP_STATUS, 0) | 1" +
                    kSelected + " AND s.QEL_EXP_TABLES IS ?1",
                {list, reason.substr(0, 255)});
            continue;
        }
        for (const std::string& target : targets)
            Copy(connection, staging, target, list, kind);
    }
    return 0;
}

int ImportElement(ProcedureCall& call) {
    return Import(call, "qel_import_element", Kind::Element);
}
int ImportXref(ProcedureCall& call) {
    return Import(call, "qel_import_xref", Kind::Link);
}
int ImportHistory(ProcedureCall& call) {
    return Import(call, "qel_import_history", Kind::History);
}

int ChangeObjectOwner(ProcedureCall& call) {
    ServerConnection& connection = call.connection;
    const std::string table = call.values.empty() ? "" : call.values[0].AsText();
    const std::string owner = call.values.size() > 1 ? call.values[1].AsText() : "";
    if (!connection.schema_names().Object(table))
        throw connection.personality().FromSqlite(SQLITE_ERROR, "no such table: " + table);
    if (strcasecmp(owner.c_str(), "dbo") != 0)
        throw ServerError(ErrorKind::Other,
                          "sp_changeobjectowner: '" + owner + "' is no owner of this database.");
    return 0;
}

const ProcedureRegistration kImportElement("qel_import_element", ImportElement);
const ProcedureRegistration kImportXref("qel_import_xref", ImportXref);
const ProcedureRegistration kImportHistory("qel_import_history", ImportHistory);
const ProcedureRegistration kChangeObjectOwner("sp_changeobjectowner", ChangeObjectOwner);

} // namespace

} // namespace platform::dbserver
