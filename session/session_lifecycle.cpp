// The session's life: its creation with the first reference, the login's session number, the
// last release (default connection first) and the destructor's steps, each step named by a pos
// value that the error line of a failing step carries.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/shipped_texts.h"
#include "configuration/configuration.h"
#include "dataobjects/read_rec_thread.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/vantrel_folder.h"
#include "functions/builtins/builtin_subst_funcs.h"
#include "functions/builtins/internal_public_func.h"
#include "jobs/replication_info.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/current_error.h"
#include "session/application_role.h"
#include "types/menu_commands.h"
#include "types/object_model.h"
#include "types/proc_callstack.h"

#include <atomic>
#include <utility>

namespace {

// The process's login counter: logins may run on several threads at once.
std::atomic<int> g_loginCount{0};

} // namespace

CVANTRELUser::CVANTRELUser()
    : m_substFuncListNormal(std::make_unique<SubstFuncListNormal>(this, BuiltinSubstFuncMakers())),
      m_substFuncListDBSpec(std::make_unique<SubstFuncListDBSpec>(this)),
      m_substFuncListUTex(std::make_unique<SubstFuncListUTex>(this)),
      m_internalFunctions(std::make_unique<CInternalPublicFunc>(this)) {
    m_texts.Open(base::ShippedUtexPathList().c_str());
    m_procCallStack = std::make_unique<PROC_CALLSTACK>(this);
    m_replicationInfo = std::make_unique<ReplicationInfo>(this);
}

CComPtr<CVANTRELUser> CVANTRELUser::Create() {
    return CComPtr<CVANTRELUser>(new CVANTRELUser());
}

ITypeModel* CVANTRELUser::GetTypeModel() const {
    return m_objectModel;
}

CDTY_VTL* CVANTRELUser::GetDty() const {
    return m_objectModel != nullptr ? m_objectModel->GetDty() : nullptr;
}

void* CVANTRELUser::FindInterface(REFIID iid) {
    if (IsEqualGUID(iid, IID_ISession))
        return static_cast<ISession*>(this);
    return ComObject::FindInterface(iid);
}

void CVANTRELUser::DrawSessionNumber() {
    if (m_environment.getInt("isWebServer", 0) != 0) {
        // Web sessions are numbered from 1.
        int expected = 0;
        g_loginCount.compare_exchange_strong(expected, 1);
    }
    m_sessionNumber = g_loginCount.fetch_add(1);
}

void CVANTRELUser::TraceLifecycle(int event) const {
    if (GetTestMask() == 0)
        return;
    const long count = GetRefCount();
    if (event == kTraceLoginSucceeded)
        errplog(0, "CVANTRELUser-Object %d (%ld): Login succeeded ", m_sessionNumber, count);
    else if (event == kTraceDestroyed)
        errplog(0, "CVANTRELUser-Object %d (%ld): Dtor Called  ", m_sessionNumber, count);
}

void CVANTRELUser::FinalRelease() {
    // Selection readers that still read must not reach a session that is going.
    CReadRecThread::ForgetSession(this);
    m_defaultConnection.reset();
}

CVANTRELUser::~CVANTRELUser() {
    int pos = 0;
    try {
        RunDestructorSteps(pos);
    } catch (...) {
        errplog(2128, "Unhandled Exception in CVANTRELUser::~CVANTRELUser(...) (pos=%d)", pos);
    }
    // The object model is held through a plain pointer (it registers itself with the session);
    // when a step failed before its own, it goes here, with the members.
    delete m_objectModel;
}

void CVANTRELUser::RunDestructorSteps(int& pos) {
    pos = 0;
    TraceLifecycle(kTraceDestroyed);
    if (m_loginCompleted && m_logEventFilter.IsLoggingOn())
        // The session ends whatever becomes of its log row; a refused row is in the error log.
        (void)WriteLog(nullptr, CLogEventFilter::kLogout,
                       platform::com::WideToAnsi(m_loginName).c_str());
    pos = 1;
    EndJobServer();
    {
        std::lock_guard lock(m_lastCreatedProcessMutex);
        m_lastCreatedProcess.reset();
    }
    pos = 2;
    SaveConfigurationAtEnd();
    pos = 3;
    m_userInteraction.Release();
    pos = 4;
    {
        std::lock_guard lock(m_dataSyncMutex);
        m_queuedDBDataSync.clear();
    }
    ReleaseFolders(pos);
    pos = 8;
    {
        std::lock_guard lock(m_foldersMutex);
        m_folders.clear();
    }
    pos = 9;
    {
        std::lock_guard lock(m_dataChangeMutex);
        m_syncedBaseTables.clear();
    }
    pos = 11;
    {
        // The cached selections are released outside the lock: they release their folders.
        std::unique_ptr<CSelectionCache> cache;
        {
            std::lock_guard lock(m_selectionCacheMutex);
            cache = std::move(m_selectionCache);
        }
    }
    pos = 12;
    // Its destructor clears m_objectModel.
    delete m_objectModel;
    pos = 13;
    m_configuration.reset();
    pos = 14;
    m_applicationRole.reset();
    pos = 15;
    // The database access item keeps a pointer to the ini file; it must not outlive the file.
    SetIniFile(nullptr);
    pos = 16;
    m_replicationInfo.reset();
    pos = 17;
    m_menuCommands.reset();
}

void CVANTRELUser::SaveConfigurationAtEnd() {
    if (!m_configuration)
        return;
    std::string reason;
    try {
        if (m_configuration->Save())
            return;
        reason = "the configuration table cannot be written";
    } catch (const _com_error& error) {
        reason = error.Description().ToAnsi();
        if (reason.empty())
            reason = platform::com::CurrentErrorDescription();
    } catch (...) {
        reason = platform::com::CurrentErrorDescription();
    }
    if (reason.empty())
        reason = "an unexpected failure";
    // The changes stay unsaved; the rest of the session's end goes on.
    errplog(2128,
            "The configuration changes of the session cannot be saved at its end and are "
            "lost: %s",
            reason.c_str());
    ErrorMessageF("The configuration changes of this session cannot be saved and are lost: %s",
                  reason.c_str());
}

void CVANTRELUser::ReleaseFolders(int& pos) {
    pos = 6;
    // The folders are released from a copy of the names: a folder that goes away may reach
    // back into the session.
    std::vector<std::string> names;
    {
        std::lock_guard lock(m_foldersMutex);
        // The data changes of the rest of the session's life reach none of them.
        m_folderIndex.Clear();
        for (const auto& entry : m_folders)
            names.push_back(entry.first);
    }
    pos = 1000;
    for (std::size_t i = 0; i < names.size(); ++i) {
        pos = 1000 + 10 * static_cast<int>(i) + 1;
        CComPtr<IVantrelFolder> folder;
        {
            std::lock_guard lock(m_foldersMutex);
            const auto found = m_folders.find(names[i]);
            if (found != m_folders.end())
                folder = std::move(found->second);
        }
        // A folder a client still holds must not reach this session any more.
        if (CVantrelFolder* object = CVantrelFolder::FromInterface(folder))
            object->ReleaseResources();
        pos = 1000 + 10 * static_cast<int>(i) + 2;
        folder.Release();
    }
}
