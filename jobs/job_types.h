#pragma once
// CJobTypes: the process's list of job types, the records of "Folder_Jobserver_Type" whose
// entity type is QEL.JOBSERVER.TYPE, read through a session and re-read when it is more than a
// job-clock minute old, when another session asks, or after its session forgot it (the session's
// end). One lock guards the list; every session of the process may ask from its own thread.

#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"

#include <cstdint>
#include <mutex>
#include <string>

struct ISession;
struct VTL_DB_WD;

class CJobTypes {
public:
    CJobTypes() = default;
    virtual ~CJobTypes();
    CJobTypes(const CJobTypes&) = delete;
    CJobTypes& operator=(const CJobTypes&) = delete;

    // A copy of the list without the job types whose non-empty COND_CREATE_JOB is not true in
    // the context (a null context keeps every type); null when none is left or on failure, also
    // when a type's record cannot be read (logged).
    CComPtr<IVantrelSelection> GetApplicable(VTL_DB_WD* context, ISession* session);
    // The job type of that IDENT whose create condition holds in the context; null when there is
    // none.
    CComPtr<IRecordBuffer> FindByName(VTL_DB_WD* context, ISession* session,
                                      const std::string& name);
    // Drops the list when the session read it: its selection must not outlive the session.
    void Forget(ISession* session);

private:
    // Brings the list up to date through the session, under the lock: 0; -4 no selection could
    // be made on the folder, -5 emptying it failed, -6 its criterion, -7 its read.
    int RefreshLocked(ISession* session);

    std::mutex m_lock; // guards the three members below
    CComPtr<IVantrelSelection> m_selection;
    ISession* m_session = nullptr;
    std::int64_t m_validUntil = 0;
};

// The process-wide job-type list, made on first use.
CJobTypes& GetJobTypes();
