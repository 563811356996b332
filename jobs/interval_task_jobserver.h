#pragma once
// CIntervalTaskJobserver ("JOBSERVER"): the job server's polling task in a session's normal
// queue. Each due run is one poll: the waiting jobs ("Job01") of its job types are selected in
// priority order (jobs with a start condition first), the first one whose condition holds and whose
// element can be read is taken for this process ("Job02" and the claim in USERNAME, written only
// over the "Job01" that was read), the claim is checked after re-reading, and that one job runs
// under the task's watchdog. The next poll follows a tenth of the poll interval after a job, a
// whole one after an idle poll. Client's thread; the watchdog thread runs beside it.

#include "jobs/interval_task.h"
#include "jobs/watch_dog_thread.h"
#include "platform/com/hresult.h"
#include "platform/com/win_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct IRecordBuffer;
struct IVantrelFolder;
struct IVantrelSelection;
class CIntervalTaskOneJob;

class CIntervalTaskJobserver : public CIntervalTask {
public:
    // The claim a taken job's USERNAME holds: the computer name, a point and the process id.
    static constexpr const char* kClaim = "$(COMPUTERNAME).$(VANTREL_PROCESS_ID)";
    // The characters of USERNAME: a longer claim would be cut, and two computers whose names
    // share their first characters would hold the same claim.
    static constexpr std::size_t kClaimWidth = 80;
    // Why a job server with that claim (kClaim expanded) cannot start: the claim, its length and
    // the width of USERNAME; empty when the claim fits.
    static std::string ClaimRefusal(const std::string& claim);

    // keys: a checked job-type key list (jobs/job_type_keys.h). runSeconds above 0 sets the
    // run-until time that far ahead on the job clock. Due at once; starts the watchdog.
    CIntervalTaskJobserver(std::string keys, int pollInterval, std::int64_t runSeconds,
                           ISession* session);
    // Stops and joins the watchdog.
    ~CIntervalTaskJobserver() override;

    // "JOBTYPE_QELKEY in (<keys>)".
    std::string BuildJobTypeFilter() const;
    // One poll: 0 when no job ran or the job ran; E_FAIL when the job folder cannot be had or its
    // selection fails on a live connection, a waiting job or its element cannot be read, a job
    // cannot be taken, or a status write of the job's run was refused (each logged); the HRESULT
    // of a failing call that ended the poll. Before it looks for a waiting job, the poll recovers
    // the jobs that job servers of this computer which no longer run left taken or running.
    int Execute(ISession* session) override;

    CWatchDogThread& GetWatchDog() { return *m_watchDog; }
    int GetPollInterval() const { return m_pollInterval; }
    std::int64_t GetRunUntil() const { return m_runUntil; }

private:
    enum class Take { Taken, Skipped, Failed };
    // Looks through the selection's jobs for one to take: true when the one-job object holds a
    // taken and prepared job. A job or element that cannot be read, or a take that was refused,
    // is passed with the first such failure set (each reason logged).
    bool ChooseJob(ISession* session, IVantrelSelection* selection, LONG count, bool withCondition,
                   CIntervalTaskOneJob& oneJob, HRESULT& failure);
    // Reads the job's element, then takes and prepares the record at the position. A job whose
    // element is gone is closed "Job05" with a note and skipped.
    Take TakeJob(ISession* session, IVantrelSelection* selection, LONG position, bool withCondition,
                 CIntervalTaskOneJob& oneJob);
    // Recovers the jobs of the job types left "Job02" or "Job03" by a job server of this computer
    // that no longer runs (its claim outlives it, and no other server takes such a job): a taken
    // one waits again, a running one is closed "Job05", each with a note. A read or a write that
    // fails sets the first such failure (the reason logged); other jobs are left as they are.
    void RecoverJobsOfEndedServers(ISession* session, IVantrelFolder* folder,
                                   const std::string& filter, HRESULT& failure);

    std::string m_keys;
    std::unique_ptr<CWatchDogThread> m_watchDog;
    int m_pollInterval;
    std::int64_t m_runUntil = 0;
};
