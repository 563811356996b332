// The server's procedure that hands out record keys (qel_generate_qelkey @QELKEY OUTPUT). The
// count-up and the read of the new key are one statement in the call's own transaction, which
// holds the database's write lock: keys increase and are never handed out twice, whichever
// processes call at once. A database that is a copy of another installation's hands out none.
#include "platform/dbserver/installation_identity.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/statement_cache.h"

#include <sqlite3.h>

namespace platform::dbserver {

namespace {

int GenerateQelkey(ProcedureCall& call) {
    // A copy's key range is its original's: its keys would be the original's too.
    CheckInstallationIdentity(call.connection);
    sqlite3* db = call.connection.handle();
    // The statement stays prepared on the connection for the next key.
    const StatementCache::Lease lease(
        call.connection.statements(),
        "UPDATE main.QELKEY SET QELKEY = QELKEY + 1 RETURNING QELKEY");
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        call.connection.ThrowSqliteError();
    int rc = sqlite3_step(stmt);
    const bool one_row = rc == SQLITE_ROW;
    SqlValue key = one_row ? SqlValue::Double(sqlite3_column_double(stmt, 0)) : SqlValue();
    if (one_row && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
        key = SqlValue::Int(sqlite3_column_int64(stmt, 0));
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        call.connection.ThrowSqliteError();
    if (!one_row || sqlite3_changes(db) != 1)
        throw ServerError(ErrorKind::Other,
                          "The key table QELKEY must hold exactly one row; no key was made.",
                          50000);
    call.values[0] = key;
    call.result = SqlValue::Text(key.AsText()); // where a database declares it a function
    return 0;
}

const ProcedureRegistration kGenerateQelkey("qel_generate_qelkey", GenerateQelkey);

} // namespace

} // namespace platform::dbserver
