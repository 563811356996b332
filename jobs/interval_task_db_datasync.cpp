/*
 * Runs the session's change journal and reschedules only afterwards, so the interval counts from
 * the end of the run.
 */
#include "jobs/interval_task_db_datasync.h"

#include "database/vantrel_connection.h"

CIntervalTaskDbDatasync::CIntervalTaskDbDatasync(int interval)
    : CIntervalTask("DATASYNC", false, interval) {}

int CIntervalTaskDbDatasync::Execute(ISession* session) {
    CVantrelConnection handle(session, "QELDefaultConnection");
    const HRESULT result = handle.SyncAllConnections();
    Reschedule();
    return result;
}
