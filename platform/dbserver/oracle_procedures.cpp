// The function of the system's schema over the element links of XREF_ELEMENT, one body for both
// servers: qel_recursive_check521 tells whether a link may be made. Its walk stops after
// kMaxDepth levels, so links that already form a cycle cannot make it run forever.
#include "platform/dbserver/procedure_sql.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"

#include <string>

namespace platform::dbserver {

namespace {

constexpr int kMaxDepth = 100;

SqlValue Key(const SqlValue& value) {
    if (value.IsNull())
        throw ServerError(ErrorKind::Syntax, "ORA-01400: cannot insert NULL into (\"P_QELKEY\")",
                          1400);
    return SqlValue::Double(value.AsDouble());
}

// (P_DUMMY, P_CHILD, P_PARENT, P_RELATIONSHIP, P_POSITION, P_FLAG): '2' when the child is the
// parent or one of its ancestors, '1' when the same link exists already, else '0'.
int RecursiveCheck(ProcedureCall& call) {
    const SqlValue child = Key(call.values[1]);
    const SqlValue parent = Key(call.values[2]);
    const std::string cycle = RunProcedureSql(
        call.connection,
        "WITH RECURSIVE below(k, depth) AS (SELECT ?1, 0 UNION "
        "SELECT x.CHILD_QELKEY, b.depth + 1 FROM below b JOIN "
        "main.XREF_ELEMENT x ON x.PARENT_QELKEY = b.k WHERE b.depth < " +
            std::to_string(kMaxDepth) + ") SELECT 1 FROM below WHERE k = ?2 LIMIT 1",
        {child, parent});
    std::string answer = "0";
    if (!cycle.empty()) {
        answer = "2";
    } else if (!RunProcedureSql(call.connection,
                                "SELECT 1 FROM main.XREF_ELEMENT WHERE PARENT_QELKEY = ?1 AND "
                                "CHILD_QELKEY = ?2 AND RELATIONSHIP_ID = ?3 LIMIT 1",
                                {parent, child, SqlValue::Text(call.values[3].AsText())})
                    .empty()) {
        answer = "1";
    }
    call.result = SqlValue::Text(answer);
    return 0;
}

const ProcedureRegistration kRecursiveCheck("qel_recursive_check521", RecursiveCheck);

} // namespace

} // namespace platform::dbserver
