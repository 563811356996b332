// The job server's polling task: one poll chooses, takes and runs at most one waiting job.
#include "jobs/interval_task_jobserver.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/interval_task_one_job.h"
#include "jobs/job_claim.h"
#include "jobs/job_record_text.h"
#include "platform/com/com_bstr.h"
#include "platform/os/job_clock.h"
#include "platform/os/process_clock.h"

#include <cstdlib>
#include <strings.h>

namespace {

constexpr int kErrorCode = 1000;
constexpr const char* kJobFolder = "Folder_All_Jobserver";
// The waiting status appears in two forms: here as a selection criterion, below as the bare key
// that TakeJob compares with the record it has read. Both must name the same status.
constexpr const char* kWaiting = "STATUSKEY = 'Job01'";
constexpr const char* kWaitingStatus = "Job01";
// This and the next criterion differ only in the null test on COND_START_JOB, so a waiting job
// belongs to exactly one of the two phases.
constexpr const char* kWithCondition = "ENTITY_TYPE like 'QEL.JOBSERVER.EXEC%' AND COND_START_JOB "
                                       "IS NOT NULL AND DELETE_DATE IS NULL";
constexpr const char* kWithoutCondition =
    "ENTITY_TYPE like 'QEL.JOBSERVER.EXEC%' AND COND_START_JOB IS NULL AND DELETE_DATE IS NULL";
// Two quoted assignments in one argument, so the status and the claim are written by the same
// ChangeFields call. The expression after USERNAME must match kClaim, because TakeJob compares the
// stored value with kClaim expanded.
constexpr const char* kTake =
    "\"STATUSKEY='Job02'\" \"USERNAME='$(COMPUTERNAME).$(VANTREL_PROCESS_ID)'\"";
constexpr const char* kHolder = "#(USERNAME)";
// The jobs a job server may have left behind: taken, or running.
constexpr const char* kTakenOrRunning = "STATUSKEY IN ('Job02', 'Job03') AND ENTITY_TYPE like "
                                        "'QEL.JOBSERVER.EXEC%' AND DELETE_DATE IS NULL";
// The pause after a lost connection, in job-clock milliseconds.
constexpr std::int64_t kReconnectPause = 120000;

CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// A phase's third criterion: its condition and the sort of the waiting jobs.
std::string PhaseCriterion(const char* condition) {
    // The sort travels inside the criterion text: the condition is followed by " ORDER BY
    // PRIORITY,IDENT ASC", so jobs of equal priority are ordered by their IDENT.
    return std::string(condition) + " ORDER BY " + "PRIORITY" + "," + "IDENT" + " " + "ASC";
}

// Selects the waiting jobs of the job types in the phase's order: S_OK or the first failure.
HRESULT SelectWaiting(IVantrelSelection* selection, const std::string& filter,
                      const std::string& phase) {
    // Failures are returned rather than thrown, because Execute calls this for the first phase
    // outside its try block and must still examine the connection afterwards.
    HRESULT hr = selection->And(B(filter));
    if (SUCCEEDED(hr))
        hr = selection->And(B(kWaiting));
    if (SUCCEEDED(hr))
        hr = selection->And(B(phase));
    if (SUCCEEDED(hr))
        hr = selection->DoUpdate();
    return hr;
}

// The text of the session's substitution of the text ("" when it gives nothing).
std::string SessionText(ISession* session, const char* text) {
    // The returned buffer belongs to the caller and is released with free. The text is copied
    // first, and free accepts the null pointer of an empty answer.
    char* expanded = session->ExpandUtexTexts(text);
    std::string result = expanded != nullptr ? expanded : "";
    std::free(expanded);
    return result;
}

} // namespace

// The base class starts with a tenth of the poll interval, in whole numbers: 3000 gives 300, and
// anything below 10 gives 0. Execute later switches between this value and the whole interval.
CIntervalTaskJobserver::CIntervalTaskJobserver(std::string keys, int pollInterval,
                                               std::int64_t runSeconds, ISession* session)
    : CIntervalTask("JOBSERVER", false, pollInterval / 10), m_keys(std::move(keys)),
      m_watchDog(std::make_unique<CWatchDogThread>(session)), m_pollInterval(pollInterval) {
    // The list runs a task whose due value lies before the run's start: due at once.
    SetDue(platform::os::ProcessMilliseconds() - 1);
    // Without a positive runSeconds m_runUntil stays 0, which Execute reads as no time limit.
    if (runSeconds > 0)
        m_runUntil = platform::os::JobClockNow() + runSeconds;
}

CIntervalTaskJobserver::~CIntervalTaskJobserver() = default;

std::string CIntervalTaskJobserver::ClaimRefusal(const std::string& claim) {
    // A claim of exactly 80 characters still fits; 81 are refused with the message below.
    if (claim.size() <= kClaimWidth)
        return {};
    return "the job claim " + claim + " has " + std::to_string(claim.size()) +
           " characters, more than the " + std::to_string(kClaimWidth) +
           " of USERNAME: COMPUTERNAME is too long";
}

std::string CIntervalTaskJobserver::BuildJobTypeFilter() const {
    // Keys of "3,7" give "JOBTYPE_QELKEY in (3,7)". The list enters the criterion as it stands, so
    // the constructor's demand for a checked list matters here.
    return "JOBTYPE_QELKEY in (" + m_keys + ")";
}

// A poll recovers abandoned jobs, looks through the jobs with a start condition, turns to those
// without one only if nothing was taken, and then runs the taken job. Trouble with a single job is
// collected in failure and does not end the poll; trouble with the folder or a selection mostly
// does.
int CIntervalTaskJobserver::Execute(ISession* session) {
    if (session == nullptr)
        return E_POINTER;
    // The limit is tested only between jobs, at the start of a poll, so a job that is already
    // running is not cut short by it.
    if (m_runUntil > 0 && platform::os::JobClockNow() > m_runUntil) {
        session->RestartClient(false);
        // This deletes this very task.
        session->StopJobServer();
        // The object is gone at this point, so the return uses a constant and touches no member.
        // CIntervalTaskList::RunTask likewise leaves the task alone after Execute.
        return 0;
    }
    // Rescheduling comes before the work, so that each of the later exits, early failure returns
    // included, leaves the task with its next run arranged.
    Reschedule();
    CIntervalTaskOneJob oneJob(nullptr, nullptr);
    int result = 0;
    // The watchdog stays idle while the poll searches; RunJob makes it active once the job's
    // time-out is known.
    m_watchDog->SetIdle(true);
    m_watchDog->SetUser(session);
    session->GetSelectionCache()->Invalidate("");
    session->ShowJobServerStatus(SessionText(session, "#TxJOBS500").c_str());

    // The same job-type filter serves the recovery and both phases, so this server only touches
    // jobs of its own types.
    const std::string filter = BuildJobTypeFilter();
    CComPtr<IVantrelFolder> folder;
    if (FAILED(session->GetFolder(B(kJobFolder), &folder)) || folder == nullptr) {
        errplog(kErrorCode, "fatal Jobserver-Error:could not get folder: %s", kJobFolder);
        return E_FAIL;
    }
    bool chosen = false;
    // Holds the first failure met by the recovery or by either phase. At the end it takes
    // precedence over the result of the job that ran.
    HRESULT failure = S_OK;
    // Recovery runs before the waiting jobs are selected, so a job it puts back to "Job01" can be
    // chosen in this same poll.
    RecoverJobsOfEndedServers(session, folder, filter, failure);
    CComPtr<IVantrelSelection> first;
    // If this selection cannot be created, the poll logs it and goes on to the second phase, which
    // creates a selection of its own. If the selection is created but cannot be filled, the poll
    // ends.
    if (FAILED(folder->CreateSelection(&first)) || first == nullptr) {
        errplog(kErrorCode, "fatal Jobserver-Error:could not create selection on folder: %s",
                kJobFolder);
    } else {
        const std::string third = PhaseCriterion(kWithCondition);
        if (FAILED(SelectWaiting(first, filter, third))) {
            errplog(
                kErrorCode,
                "fatal Jobserver-Error:could not get selection (%s and %s and %s) on folder: %s",
                filter.c_str(), kWaiting, third.c_str(), kJobFolder);
            // A failed selection may mean that the connection is lost. Only a folder object that
            // reports this itself leads to the pause and restart; without such an object, or with
            // a live connection, the poll answers E_FAIL.
            CVantrelFolder* object = CVantrelFolder::FromInterface(folder);
            if (object != nullptr && !object->CheckConnection()) {
                errplog(kErrorCode,
                        "fatal Jobserver-Error:connection lost!! Restart Jobserver in 2 Minutes");
                // This blocks the calling thread for 120000 ms, the two minutes named in the log,
                // so no other task of the session runs meanwhile.
                platform::os::JobClockSleep(kReconnectPause);
                session->RestartClient(false);
                return 0;
            }
            return E_FAIL;
        }
        LONG count = 0;
        if (FAILED(first->get_Count(&count))) {
            errplog(kErrorCode,
                    "fatal Jobserver-Error:could not get size of selection (%s and %s and %s) on "
                    "folder: %s",
                    filter.c_str(), kWaiting, third.c_str(), kJobFolder);
            // With a count of 0 ChooseJob has nothing to walk through and answers false, which
            // leads on to the second phase.
            count = 0;
        }
        chosen = ChooseJob(session, first, count, true, oneJob, failure);
    }

    try {
        HResultCheck hr;
        if (!chosen) {
            // The selection is local to this block and therefore released before the job runs.
            CComPtr<IVantrelSelection> second;
            hr = folder->CreateSelection(&second);
            if (second == nullptr)
                throw static_cast<long>(E_POINTER);
            hr = SelectWaiting(second, filter, PhaseCriterion(kWithoutCondition));
            LONG count = 0;
            hr = second->get_Count(&count);
            chosen = ChooseJob(session, second, count, false, oneJob, failure);
        }
        if (!chosen) {
            // TakeJob may have left the record of a job it passed in the one-job object, so it is
            // cleared when nothing was taken.
            oneJob.SetRecord(nullptr);
            SetInterval(m_pollInterval);
        } else {
            m_watchDog->ClearCommands();
            const std::int64_t t0 = platform::os::ProcessMilliseconds();
            std::string description;
            // The description is fixed before the run, so the start and finish lines name the job
            // alike even if its record changes meanwhile.
            if (FAILED(
                    jobs::SubstituteText(oneJob.GetRecord(), "#IDENT, #SHORT_DESC", description)) ||
                description.empty())
                description = "Unknown Ident???";
            m_watchDog->Log(3, "Start    Job: %s", description.c_str());
            result = oneJob.RunJob(session, m_watchDog.get());
            // RunJob can return through its catch without setting the watchdog idle, so that is
            // made sure of here.
            m_watchDog->SetIdle(true);
            m_watchDog->Log(3, "Finished Job: %s (%d msec)", description.c_str(),
                            static_cast<int>(platform::os::ProcessMilliseconds() - t0));
            // Any job that was taken brings the next poll forward, even if it failed: with an
            // interval of 3000 the task is set to 300.
            SetInterval(m_pollInterval / 10);
        }
    } catch (long thrown) {
        // A thrown code ends the poll with the whole interval and is returned itself, ahead of any
        // failure remembered from single jobs.
        SetInterval(m_pollInterval);
        m_watchDog->SetIdle(true);
        return static_cast<int>(thrown);
    } catch (...) {
        SetInterval(m_pollInterval);
    }
    m_watchDog->SetIdle(true);
    // A job passed for a failure is looked at again by the next poll.
    return FAILED(failure) ? failure : result;
}

// A false answer may come with failure set: no job was taken, but at least one could not be dealt
// with. Execute then still tries the next phase.
bool CIntervalTaskJobserver::ChooseJob(ISession* session, IVantrelSelection* selection, LONG count,
                                       bool withCondition, CIntervalTaskOneJob& oneJob,
                                       HRESULT& failure) {
    // A job that fails is told and passed: it does not hold up the jobs behind it.
    for (LONG position = 0; position < count; ++position) {
        // The try block lies inside the loop, so an exception costs only the job at this position.
        try {
            switch (TakeJob(session, selection, position, withCondition, oneJob)) {
            case Take::Taken:
                return true;
            case Take::Skipped:
                break;
            case Take::Failed:
                // Only the first failure is kept for the caller; later ones appear in the log
                // alone.
                if (SUCCEEDED(failure))
                    failure = E_FAIL;
                break;
            }
        } catch (long thrown) {
            // A job that cannot be read is not passed over as if it did not wait.
            errplog(kErrorCode,
                    "Jobserver-Error: the waiting job at position %d cannot be read (%ld)",
                    static_cast<int>(position), thrown);
            if (SUCCEEDED(failure))
                failure = static_cast<HRESULT>(thrown);
        }
    }
    return false;
}

// The steps run from harmless to binding: condition, status and element are only read, then the
// claim is written, then it is read back. Skipped means the job is not ours to run now, Failed
// that it should have been takeable.
CIntervalTaskJobserver::Take CIntervalTaskJobserver::TakeJob(ISession* session,
                                                             IVantrelSelection* selection,
                                                             LONG position, bool withCondition,
                                                             CIntervalTaskOneJob& oneJob) {
    HResultCheck hr;
    LONG recId = 0;
    hr = selection->GetRecId(position, &recId);
    CComPtr<IRecordBuffer> record;
    hr = selection->GetRecordAt(position, &record);
    if (record == nullptr)
        throw static_cast<long>(E_POINTER);
    if (withCondition) {
        // An empty optional means the field could not be read, which is thrown and logged by
        // ChooseJob instead of being taken for a missing condition.
        const std::optional<std::string> condition = jobs::FieldText(record, "COND_START_JOB");
        if (!condition)
            throw static_cast<long>(E_FAIL);
        // A condition made up only of blanks counts as fulfilled and is not evaluated.
        if (condition->find_first_not_of(' ') != std::string::npos) {
            VARIANT_BOOL holds = VARIANT_FALSE;
            // A condition that cannot be evaluated is treated like one that does not hold: the job
            // is skipped without a log entry and keeps waiting.
            if (FAILED(record->CheckCondition(B(*condition), &holds)) || holds == VARIANT_FALSE)
                return Take::Skipped;
        }
    }
    // The record must be set before ReadElement and CloseWithoutElement, as both work on the
    // one-job object's own record.
    oneJob.SetRecord(record);
    if (recId <= 0)
        return Take::Skipped;
    // Only a job still waiting in the record read is taken; the write itself is guarded by the
    // values read, so a job another server took meanwhile is not written over.
    const std::optional<std::string> status = jobs::FieldText(record, "STATUSKEY");
    if (!status)
        throw static_cast<long>(E_FAIL);
    if (strcasecmp(status->c_str(), kWaitingStatus) != 0)
        return Take::Skipped;
    // The element is read before the job is taken: a job is never taken and then left because
    // its element could not be had.
    switch (oneJob.ReadElement(session)) {
    case CIntervalTaskOneJob::ElementRead::Found:
        break;
    case CIntervalTaskOneJob::ElementRead::Gone:
        oneJob.CloseWithoutElement(session);
        return Take::Skipped;
    case CIntervalTaskOneJob::ElementRead::Unreadable:
        return Take::Failed;
    }
    // Status and claim are written together, so no job is left "Job02" by this step without the
    // name of its holder.
    if (!CIntervalTaskOneJob::ChangeFields(record, kTake)) {
        // Lost to another server, or refused: only a job still waiting was refused.
        hr = record->Load(nullptr);
        const std::optional<std::string> now = jobs::FieldText(record, "STATUSKEY");
        // After the reload, a status other than "Job01" shows that somebody else was faster, which
        // is no failure. An unreadable status falls through and is reported as a refusal.
        if (now && strcasecmp(now->c_str(), kWaitingStatus) != 0)
            return Take::Skipped;
        const std::optional<std::string> ident = jobs::FieldText(record, "IDENT");
        errplog(kErrorCode, "Jobserver-Error: job %s: it could not be taken (Job02 was refused)",
                ident ? ident->c_str() : "?");
        return Take::Failed;
    }
    hr = record->Load(nullptr);
    std::string claim;
    std::string holder;
    hr = jobs::SubstituteText(record, kClaim, claim);
    hr = jobs::SubstituteText(record, kHolder, holder);
    // The stored USERNAME must equal this process's expanded claim, for example "PC1.4711", letter
    // for letter. Otherwise the job belongs to another holder.
    if (claim != holder)
        return Take::Skipped;
    // Prepared only once the claim is confirmed, so that scripts do not find a foreign job under
    // the job record's name.
    oneJob.PrepareJob(session);
    return Take::Taken;
}

void CIntervalTaskJobserver::RecoverJobsOfEndedServers(ISession* session, IVantrelFolder* folder,
                                                       const std::string& filter,
                                                       HRESULT& failure) {
    // Keeps the first failure only, as ChooseJob does, so the caller's earlier value is not
    // overwritten.
    const auto fail = [&failure](HRESULT hr) {
        if (SUCCEEDED(failure))
            failure = hr;
    };
    LONG count = 0;
    CComPtr<IVantrelSelection> selection;
    try {
        HResultCheck hr;
        hr = folder->CreateSelection(&selection);
        if (selection == nullptr)
            throw static_cast<long>(E_POINTER);
        hr = selection->And(B(filter));
        hr = selection->And(B(kTakenOrRunning));
        hr = selection->DoUpdate();
        hr = selection->get_Count(&count);
    } catch (long thrown) {
        // Without the list of jobs there is nothing to recover in this poll, but the search for
        // waiting jobs still goes ahead.
        errplog(kErrorCode,
                "Jobserver-Error: the taken and running jobs (%s and %s) cannot be read (%ld)",
                filter.c_str(), kTakenOrRunning, thrown);
        fail(static_cast<HRESULT>(thrown));
        return;
    }
    for (LONG position = 0; position < count; ++position) {
        try {
            HResultCheck hr;
            CComPtr<IRecordBuffer> record;
            hr = selection->GetRecordAt(position, &record);
            if (record == nullptr)
                throw static_cast<long>(E_POINTER);
            const std::optional<std::string> status = jobs::FieldText(record, "STATUSKEY");
            const std::optional<std::string> holder = jobs::FieldText(record, "USERNAME");
            std::string claim;
            // The claim of this process is expanded on the record and handed over with the stored
            // holder, so that the two can be compared.
            hr = jobs::SubstituteText(record, kClaim, claim);
            if (!status || !holder)
                throw static_cast<long>(E_FAIL);
            if (!jobs::ClaimOfEndedServer(*holder, claim))
                continue;
            // The main command starts only after "Job03" is written. A job still at "Job02" has
            // therefore not begun it and may wait again, while one at "Job03" may have done part
            // of its work and must not be repeated.
            const bool running = strcasecmp(status->c_str(), "Job03") == 0;
            CIntervalTaskOneJob job(record, nullptr);
            if (job.RecoverFromEndedServer(session, running))
                continue;
            // Recovered meanwhile by another job server: the write is guarded by the values read.
            const std::optional<std::string> now = jobs::FieldText(record, "STATUSKEY");
            // The refused write has reloaded the record, so these are the stored values. If status
            // and holder are both unchanged, nobody else recovered the job and the refusal is
            // reported.
            const std::optional<std::string> nowHolder = jobs::FieldText(record, "USERNAME");
            if (now && nowHolder && (*now != *status || *nowHolder != *holder))
                continue;
            const std::optional<std::string> ident = jobs::FieldText(record, "IDENT");
            errplog(kErrorCode,
                    "Jobserver-Error: job %s: its job server %s has ended, and %s was refused",
                    ident ? ident->c_str() : "?", holder->c_str(), running ? "Job05" : "Job01");
            fail(E_FAIL);
        } catch (long thrown) {
            errplog(kErrorCode,
                    "Jobserver-Error: the taken or running job at position %d cannot be read (%ld)",
                    static_cast<int>(position), thrown);
            fail(static_cast<HRESULT>(thrown));
        }
    }
}
