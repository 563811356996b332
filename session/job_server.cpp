// The session's job server: the polling task "JOBSERVER" in place of the data-sync task, started
// for a checked job-type key list and stopped by name.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "jobs/interval_task_jobserver.h"
#include "jobs/job_type_keys.h"
#include "jobs/job_types.h"
#include "jobs/unknown_job_types.h"
#include "session/application_role.h"
#include "session/login_settings.h"

#include <climits>

namespace {

constexpr const char* kTaskName = "JOBSERVER";
constexpr int kDefaultIntervalSeconds = 60;

} // namespace

int CVANTRELUser::StartJobServer(const char* jobTypeKeys) {
    const std::string keys = jobTypeKeys != nullptr ? jobTypeKeys : "";
    if (!jobs::IsJobTypeKeyList(keys)) {
        errplog(1000, "Jobserver-Error: invalid job-type key list: %s", keys.c_str());
        return -1;
    }
    if (m_intervalTaskList.TaskExists(kTaskName)) {
        errplog(1, "internal Warning:create of second INTERVALTASK_JOBSERVER suppressed.");
        return 0;
    }
    // A claim that USERNAME cannot hold whole is never made.
    const std::string refusal =
        CIntervalTaskJobserver::ClaimRefusal(m_environment.expand(CIntervalTaskJobserver::kClaim));
    if (!refusal.empty()) {
        errplog(1000, "Jobserver-Error: %s", refusal.c_str());
        return -1;
    }
    // A job type may still be made while the job server runs; a key that names none is told.
    for (const std::string& key : jobs::KeysWithoutJobType(*this, keys))
        errplog(1001, "Jobserver-Warning: no job type has the key %s", key.c_str());
    RemoveDBDataSyncTask();
    int seconds =
        session::NumberSetting(m_environment, "JobserverInterval", kDefaultIntervalSeconds);
    if (seconds < 1)
        seconds = kDefaultIntervalSeconds;
    seconds = std::min(seconds, INT_MAX / 1000);
    m_environment.putLong("JobserverInterval", seconds);
    const int minutes =
        m_jobServerStart ? session::NumberSetting(m_environment, "JOBS_RESTART_JOBSERVER", 0) : 0;
    m_intervalTaskList.AddTask(std::make_unique<CIntervalTaskJobserver>(
                                   keys, seconds * 1000, std::int64_t{minutes} * 60, this),
                               false);
    if (m_applicationRole)
        m_applicationRole->SetJobServerRunning(true);
    return 0;
}

int CVANTRELUser::StopJobServer() {
    m_intervalTaskList.RemoveTask(kTaskName);
    RemoveDBDataSyncTask();
    SetupDBDataSyncTask();
    if (m_applicationRole)
        m_applicationRole->SetJobServerRunning(false);
    return 0;
}

void CVANTRELUser::EndJobServer() {
    // The watchdog is joined before anything it reaches goes; the job-type list read through
    // this session is dropped.
    m_intervalTaskList.RemoveTask(kTaskName);
    GetJobTypes().Forget(this);
}
