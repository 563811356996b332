// The part-structure procedures of the system's schema over the element links of XREF_ELEMENT:
// qel_part_structstl stores the structure below a part in STL_TMP, qel_part_sumstl the same parts
// summed per element, both under a new TEMP_ID. Oracle declares them as functions
// (P_QELKEY, P_LEVEL) answering the TEMP_ID; MS SQL as procedures (@TEMP_ID OUTPUT, @P_QELKEY,
// @P_LEVEL), whose first parameter takes it. A level of 0 or below lists every level. The walk
// stops after kMaxDepth levels, so links that form a cycle cannot make it run forever.
#include "platform/dbserver/procedure_sql.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_procedures.h"

#include <string>
#include <vector>

namespace platform::dbserver {

namespace {

constexpr int kMaxDepth = 100;

// The structure below the part ?1, depth first, siblings by position and key, down to ?2
// levels (every level for 0 or below): level, parent, child, position, quantity (the product of
// the links' NUMBER1 on the way, 1 where it is empty) and the sort path.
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

// The rows of the structure of the part key under a new TEMP_ID, which is returned.
std::string StoreStructure(ProcedureCall& call, const char* procedure, const SqlValue& key,
                           const SqlValue& level, bool summed) {
    if (key.IsNull())
        throw call.connection.personality().Raise(Condition::MissingArgument, procedure,
                                                  "P_QELKEY");
    const std::string temp_id =
        RunProcedureSql(call.connection, "SELECT lower(hex(randomblob(8)))", {});
    const std::string insert =
        Walk() +
        "INSERT INTO main.STL_TMP (TEMP_ID, SORTNR, LEVEL_NR, PARENT_QELKEY, QELKEY, POSITION, "
        "QUANTITY) " +
        (summed ? "SELECT ?3, row_number() OVER (ORDER BY min(path)), min(lvl), NULL, child, "
                  "NULL, sum(quantity) FROM walk GROUP BY child"
                : "SELECT ?3, row_number() OVER (ORDER BY path), lvl, parent, child, position, "
                  "quantity FROM walk");
    RunProcedureSql(call.connection, insert,
                    {SqlValue::Double(key.AsDouble()), level.IsNull() ? SqlValue::Int(0) : level,
                     SqlValue::Text(temp_id)});
    return temp_id;
}

// Oracle: (P_QELKEY, P_LEVEL), the TEMP_ID the function's value.
int OracleStructure(ProcedureCall& call) {
    call.result = SqlValue::Text(
        StoreStructure(call, "qel_part_structstl", call.values[0], call.values[1], false));
    return 0;
}

int OracleSum(ProcedureCall& call) {
    call.result = SqlValue::Text(
        StoreStructure(call, "qel_part_sumstl", call.values[0], call.values[1], true));
    return 0;
}

// MS SQL: (@TEMP_ID OUTPUT, @P_QELKEY, @P_LEVEL); returns 0.
int MSSqlStructure(ProcedureCall& call) {
    call.values[0] = SqlValue::Text(
        StoreStructure(call, "qel_part_structstl", call.values[1], call.values[2], false));
    return 0;
}

int MSSqlSum(ProcedureCall& call) {
    call.values[0] = SqlValue::Text(
        StoreStructure(call, "qel_part_sumstl", call.values[1], call.values[2], true));
    return 0;
}

const ProcedureRegistration kOracleStructure("Oracle:qel_part_structstl", OracleStructure);
const ProcedureRegistration kOracleSum("Oracle:qel_part_sumstl", OracleSum);
const ProcedureRegistration kMSSqlStructure("qel_part_structstl", MSSqlStructure);
const ProcedureRegistration kMSSqlSum("qel_part_sumstl", MSSqlSum);

} // namespace

} // namespace platform::dbserver
