// The process's job-type list.
#include "jobs/job_types.h"

#include "base/error_log.h"
#include "interfaces/session.h"
#include "jobs/job_record_text.h"
#include "platform/com/com_bstr.h"
#include "platform/os/job_clock.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <vector>

namespace {

// The prefix match also admits entity types that continue after TYPE. The criterion carries its
// own ORDER BY, so it has to stand last in a condition: FindByName puts its IDENT test in front.
constexpr const char* kTypeFolder = "Folder_Jobserver_Type";
constexpr const char* kTypeCriterion = "ENTITY_TYPE like 'QEL.JOBSERVER.TYPE%' ORDER BY SHORT_DESC";
constexpr std::int64_t kValidSeconds = 60;

CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// Null for a null session, a folder that cannot be opened or a selection that cannot be made. The
// new selection has no criterion yet; the caller adds one before DoUpdate.
CComPtr<IVantrelSelection> NewSelection(ISession* session) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    if (session == nullptr || FAILED(session->GetFolder(B(kTypeFolder), &folder)) ||
        folder == nullptr || FAILED(folder->CreateSelection(&selection)))
        return nullptr;
    return selection;
}

// Whether a job type's create condition (blank: none) holds in the context.
bool JobTypeApplies(VTL_DB_WD* context, IRecordBuffer* jobType) {
    const std::optional<std::string> condition = jobs::FieldText(jobType, "COND_CREATE_JOB");
    if (!condition || condition->find_first_not_of(" \t\r\n") == std::string::npos)
        return true;
    // Only a positive result lets the type through; zero and negative results both exclude it.
    return context == nullptr || context->checkCondition(condition->c_str()) > 0;
}

} // namespace

CJobTypes::~CJobTypes() = default;

CJobTypes& GetJobTypes() {
    static CJobTypes* types = new CJobTypes();
    // Never deleted: a selection of a session must not be released after the module's end.
    return *types;
}

int CJobTypes::RefreshLocked(ISession* session) {
    // A selection belongs to the session that made it, so another session's call replaces even a
    // fresh list. If none can be made, both members end up null and the next call tries again.
    if (m_selection == nullptr || m_session != session) {
        m_selection = NewSelection(session);
        m_session = m_selection != nullptr ? session : nullptr;
        if (m_selection == nullptr)
            return -4;
        m_validUntil = 0;
    }
    // A list read at clock 1000 is valid until 1060: a call at 1059 uses it, a call at 1060 reads
    // again. The zero set for a new selection forces the first read.
    if (m_validUntil > platform::os::JobClockNow())
        return 0;
    if (FAILED(m_selection->RemoveAll()) || FAILED(m_selection->ClearCriteria()))
        return -5;
    if (FAILED(m_selection->And(B(kTypeCriterion)))) {
        m_selection->ClearCriteria();
        return -6;
    }
    if (FAILED(m_selection->DoUpdate())) {
        // Empties what the failed read left; the failure is answered.
        (void)m_selection->RemoveAll();
        return -7;
    }
    // Set only after a successful read, so after a failure the next call tries again instead of
    // using an empty list for a minute.
    m_validUntil = platform::os::JobClockNow() + kValidSeconds;
    return 0;
}

CComPtr<IVantrelSelection> CJobTypes::GetApplicable(VTL_DB_WD* context, ISession* session) {
    CComPtr<IVantrelSelection> clone;
    {
        // The lock covers the refresh and the copying only. The create conditions run on the
        // private copy, so a slow one does not hold up other sessions.
        std::lock_guard lock(m_lock);
        if (RefreshLocked(session) != 0 || FAILED(m_selection->Clone(&clone)) || clone == nullptr)
            return nullptr;
    }
    LONG count = 0;
    if (FAILED(clone->get_Count(&count)) || count < 1)
        return nullptr;
    if (context != nullptr) {
        // Removal waits until the walk is over, because it would shift the positions: with types
        // at 0, 1 and 2, dropping 1 at once would move the last type to 1 and the loop would miss
        // it.
        std::vector<LONG> dropped;
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IRecordBuffer> type;
            LONG recId = 0;
            // A type whose condition cannot be read is not known to apply, and without it the
            // list is not whole: no type is offered.
            if (FAILED(clone->GetRecordAt(i, &type)) || type == nullptr ||
                FAILED(clone->GetRecId(i, &recId))) {
                errplog(3814, "The job type at position %ld of %s cannot be read",
                        static_cast<long>(i), kTypeFolder);
                return nullptr;
            }
            if (!JobTypeApplies(context, type))
                dropped.push_back(recId);
        }
        // A type that does not apply and cannot be left out leaves no list to go by.
        for (LONG recId : dropped)
            if (FAILED(clone->RemoveRecId(recId)))
                return nullptr;
        if (FAILED(clone->get_Count(&count)) || count < 1)
            return nullptr;
    }
    return clone;
}

CComPtr<IRecordBuffer> CJobTypes::FindByName(VTL_DB_WD* context, ISession* session,
                                             const std::string& name) {
    // Works on a selection of its own, so it needs no lock, leaves the shared list alone and reads
    // the database at each call. Of several types with the same IDENT only the first by SHORT_DESC
    // is considered.
    CComPtr<IVantrelSelection> selection = NewSelection(session);
    LONG count = 0;
    CComPtr<IRecordBuffer> type;
    if (selection == nullptr ||
        FAILED(
            selection->And(B("IDENT = " + subst_sql_literal(name) + " AND " + kTypeCriterion))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)) || count < 1 ||
        FAILED(selection->GetRecordAt(0, &type)) || type == nullptr)
        return nullptr;
    return JobTypeApplies(context, type) ? type : nullptr;
}

void CJobTypes::Forget(ISession* session) {
    // Declared before the lock guard and therefore destroyed after it: the selection is released
    // once the mutex is free.
    CComPtr<IVantrelSelection> released;
    std::lock_guard lock(m_lock);
    if (m_session != session)
        return;
    released = std::move(m_selection);
    m_session = nullptr;
    m_validUntil = 0;
}
