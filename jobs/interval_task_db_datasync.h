#pragma once
// CIntervalTaskDbDatasync: the periodic task "DATASYNC", which runs the change journal of every
// connection of the session, so that other sessions' changes reach the open folders.

#include "jobs/interval_task.h"

class CIntervalTaskDbDatasync : public CIntervalTask {
public:
    // Due interval milliseconds from now and every interval milliseconds after each run.
    explicit CIntervalTaskDbDatasync(int interval);

    // Runs the journal of every connection of the session on a handle of "QELDefaultConnection"
    // and reschedules the task, whatever the result: the journal run's result (E_FAIL without a
    // session).
    int Execute(ISession* session) override;
};
