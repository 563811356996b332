// The procedure qel_acm_sync of the system's schema (P_QELKEY, P_DOC_NUMBER, P_UNC_NAME): the
// universal name of a document's file, kept in ACM_SYNC as one row per document key and file
// number with the server's time of the call. Returns 0.
#include "platform/dbserver/procedure_sql.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_procedures.h"

namespace platform::dbserver {

namespace {

int AcmSync(ProcedureCall& call) {
    const char* names[] = {"P_QELKEY", "P_DOC_NUMBER", "P_UNC_NAME"};
    for (int i = 0; i < 3; ++i)
        if (call.values[i].IsNull())
            throw call.connection.personality().Raise(Condition::MissingArgument, "qel_acm_sync",
                                                      names[i]);
    RunProcedureSql(call.connection,
                    "INSERT INTO main.ACM_SYNC (QELKEY, DOC_NUMBER, UNC_NAME, SYNC_TIME) "
                    "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (QELKEY, DOC_NUMBER) DO UPDATE SET "
                    "UNC_NAME = excluded.UNC_NAME, SYNC_TIME = excluded.SYNC_TIME",
                    {SqlValue::Double(call.values[0].AsDouble()),
                     SqlValue::Int(call.values[1].AsInt64()),
                     SqlValue::Text(call.values[2].AsText()),
                     SqlValue::Text(FormatServerTime(LocalServerNow()))});
    return 0;
}

const ProcedureRegistration kAcmSync("qel_acm_sync", AcmSync);

} // namespace

} // namespace platform::dbserver
