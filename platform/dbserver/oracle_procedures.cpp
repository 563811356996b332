// The functions of the system's schema over the element links of XREF_ELEMENT: the Oracle ones
// qel_part_structstl and qel_part_sumstl store the part structure below a part in STL_TMP and
// answer its TEMP_ID; qel_recursive_check521, one body for both servers, tells whether a link
// may be made. The walks stop after kMaxDepth levels, so links that already form a cycle cannot
// make them run forever.
#include "platform/dbserver/bind_value.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace platform::dbserver {

namespace {

constexpr int kMaxDepth = 100;

// The structure below the part ?1, depth first, siblings by position and key, down to ?2
// levels (every level for 0): level, parent, child, position, quantity (the product of the
// links' NUMBER1 on the way, 1 where it is empty) and the sort path.
std::string Walk() {
    return "WITH RECURSIVE walk(lvl, parent, child, position, quantity, path) AS ("
           "SELECT 1, x.PARENT_QELKEY, x.CHILD_QELKEY, x.POSITION, coalesce(x.NUMBER1, 1), "
           "printf('%010d%020.5f', CAST(coalesce(x.POSITION, '0') AS INTEGER), x.CHILD_QELKEY) "
           "FROM main.XREF_ELEMENT x WHERE x.PARENT_QELKEY = ?1 "
           "UNION ALL SELECT w.lvl + 1, x.PARENT_QELKEY, x.CHILD_QELKEY, x.POSITION, "
           "w.quantity * coalesce(x.NUMBER1, 1), w.path || '/' || "
           "printf('%010d%020.5f', CAST(coalesce(x.POSITION, '0') AS INTEGER), x.CHILD_QELKEY) "
           "FROM walk w JOIN main.XREF_ELEMENT x ON x.PARENT_QELKEY = w.child "
           "WHERE (?2 <= 0 OR w.lvl < ?2) AND w.lvl < " +
           std::to_string(kMaxDepth) + ") ";
}

// Runs sql with the values bound to ?1, ?2, ...; the first column of its first row as text
// (empty without a row).
std::string Run(ServerConnection& connection, const std::string& sql,
                const std::vector<SqlValue>& values) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        connection.ThrowSqliteError();
    for (size_t i = 0; i < values.size(); ++i)
        BindValue(stmt, static_cast<int>(i + 1), values[i], true);
    std::string first;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        first = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        connection.ThrowSqliteError();
    return first;
}

SqlValue Key(const SqlValue& value) {
    if (value.IsNull())
        throw ServerError(ErrorKind::Syntax, "ORA-01400: cannot insert NULL into (\"P_QELKEY\")",
                          1400);
    return SqlValue::Double(value.AsDouble());
}

// (P_QELKEY, P_LEVEL): the rows of the structure under a new TEMP_ID, which is the answer.
int StoreStructure(ProcedureCall& call, bool summed) {
    const std::string temp_id = Run(call.connection, "SELECT lower(hex(randomblob(8)))", {});
    const std::string insert =
        Walk() +
        "INSERT INTO main.STL_TMP (TEMP_ID, SORTNR, LEVEL_NR, PARENT_QELKEY, QELKEY, POSITION, "
        "QUANTITY) " +
        (summed ? "SELECT ?3, row_number() OVER (ORDER BY min(path)), min(lvl), NULL, child, "
                  "NULL, sum(quantity) FROM walk GROUP BY child"
                : "SELECT ?3, row_number() OVER (ORDER BY path), lvl, parent, child, position, "
                  "quantity FROM walk");
    const SqlValue level = call.values[1].IsNull() ? SqlValue::Int(0) : call.values[1];
    Run(call.connection, insert, {Key(call.values[0]), level, SqlValue::Text(temp_id)});
    call.result = SqlValue::Text(temp_id);
    return 0;
}

int PartStructure(ProcedureCall& call) {
    return StoreStructure(call, false);
}

int PartSum(ProcedureCall& call) {
    return StoreStructure(call, true);
}

// (P_DUMMY, P_CHILD, P_PARENT, P_RELATIONSHIP, P_POSITION, P_FLAG): '2' when the child is the
// parent or one of its ancestors, '1' when the same link exists already, else '0'.
int RecursiveCheck(ProcedureCall& call) {
    const SqlValue child = Key(call.values[1]);
    const SqlValue parent = Key(call.values[2]);
    const std::string cycle =
        Run(call.connection,
            "WITH RECURSIVE below(k, depth) AS (SELECT ?1, 0 UNION "
            "SELECT x.CHILD_QELKEY, b.depth + 1 FROM below b JOIN "
            "main.XREF_ELEMENT x ON x.PARENT_QELKEY = b.k WHERE b.depth < " +
                std::to_string(kMaxDepth) + ") SELECT 1 FROM below WHERE k = ?2 LIMIT 1",
            {child, parent});
    std::string answer = "0";
    if (!cycle.empty()) {
        answer = "2";
    } else if (!Run(call.connection,
                    "SELECT 1 FROM main.XREF_ELEMENT WHERE PARENT_QELKEY = ?1 AND "
                    "CHILD_QELKEY = ?2 AND RELATIONSHIP_ID = ?3 LIMIT 1",
                    {parent, child, SqlValue::Text(call.values[3].AsText())})
                    .empty()) {
        answer = "1";
    }
    call.result = SqlValue::Text(answer);
    return 0;
}

const ProcedureRegistration kPartStructure("Oracle:qel_part_structstl", PartStructure);
const ProcedureRegistration kPartSum("Oracle:qel_part_sumstl", PartSum);
const ProcedureRegistration kRecursiveCheck("qel_recursive_check521", RecursiveCheck);

} // namespace

} // namespace platform::dbserver
