// The session's periodic data-sync task "DATASYNC": set up from DBSYNC_INTERVAL (written back as
// bounded), with the journal's newest entry as the starting point, and removed by name.
#include "session/vantrel_user.h"

#include "database/connection_factory.h"
#include "jobs/interval_task_db_datasync.h"
#include "session/application_role.h"
#include "session/login_settings.h"

namespace {

constexpr int kDefaultDBSyncInterval = 30000;

} // namespace

void CVANTRELUser::SetupDBDataSyncTask() {
    const bool webServer = m_applicationRole != nullptr && m_applicationRole->IsWebServer();
    const int interval = session::BoundedDBSyncInterval(
        session::NumberSetting(m_environment, "DBSYNC_INTERVAL", kDefaultDBSyncInterval),
        webServer);
    m_environment.putLong("DBSYNC_INTERVAL", interval);
    {
        // The task's first run reads the journal from its newest entry on.
        CVantrelConnection connection(this, database::kDefaultConnectionName);
        if (connection.IsConnected() || connection.Reconnect())
            connection.DBDataSyncGetLastID();
    }
    m_intervalTaskList.RemoveTask("ONEDATASYNC");
    if (interval > 0)
        m_intervalTaskList.AddTask(std::make_unique<CIntervalTaskDbDatasync>(interval), false);
}

void CVANTRELUser::RemoveDBDataSyncTask() {
    m_intervalTaskList.RemoveTask("DATASYNC");
}
