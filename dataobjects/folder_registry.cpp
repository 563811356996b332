// The session's folders: finding or making them under the session's folder lock, the process-wide
// record-cache size, resetting a folder after a change of a base table's structure, the data-sync
// exclusion and the release of a folder's resources.
#include "dataobjects/vantrel_folder.h"

#include "base/ansi_case.h"
#include "base/number_text.h"
#include "database/db_obj_def.h"
#include "database/db_trace.h"
#include "interfaces/session.h"
#include "platform/os/debug_output.h"
#include "script/cond_func_registry.h"
#include "script/qelenv.h"
#include "types/object_model.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr int kDefaultCacheSize = 200;
constexpr int kMaxCacheSize = 1000;
constexpr int kTraceTimers = 0x8000;
// The client action that makes a view reread its folder's fields.
constexpr LONG kActionResetFolder = 10;

// The record-cache size of folders made from now on. Every session writes it when it makes a
// folder; the last write wins.
std::atomic<int> g_cacheSize{kDefaultCacheSize};
std::atomic<bool> g_scriptFunctionsRegistered{false};

void RegisterScriptFunctions() {
    if (g_scriptFunctionsRegistered.exchange(true))
        return;
    condfunc_register("isConnected", 0, cond_handler(&CVantrelFolder::ScriptIsConnected));
    condfunc_register("mkPassWord", 1, cond_handler(&CVantrelFolder::ScriptMkPassWord));
}

} // namespace

CVantrelFolder* CVantrelFolder::GetFolder(const std::string& name, ISession* session) {
    if (session == nullptr)
        return nullptr;
    const std::lock_guard<std::recursive_mutex> lock(session->GetCriticalSection());
    RegisterScriptFunctions();
    std::string key = name;
    base::ansi_upper(key);
    auto& folders = session->GetFolderMap();
    if (const auto kept = folders.find(key); kept != folders.end()) {
        CVantrelFolder* folder = FromInterface(kept->second);
        return folder != nullptr && folder->IsReady() ? folder : nullptr;
    }
    const CDBTraceTimer timer("CVantrelFolder::GetFolder()", key.c_str(), kTraceTimers,
                              session->GetDBTraceFlags());
    SetCacheSize(session->GetEnvironment().getInt("VTL_CACHE_SIZE", kDefaultCacheSize));
    CVantrelFolder* folder = NewFolder(key, session);
    if (folder == nullptr)
        return nullptr;
    // Kept before it is opened: a view that reaches its own folder through its base tables finds
    // it not ready, and a folder that fails is not made again in this session.
    folders[key].Attach(folder);
    const std::uint64_t failures = session->GetDatabaseFailureCount();
    folder->OpenOnDatabase();
    if (folder->IsReady())
        return folder;
    // A folder the database failed to open is made anew when it is asked for again: a passing
    // failure must not make it missing for the rest of the session.
    if (session->GetDatabaseFailureCount() != failures)
        folders.erase(key);
    return nullptr;
}

int CVantrelFolder::SetCacheSize(int n) {
    if (n >= 1 && n <= kMaxCacheSize)
        g_cacheSize.store(n);
    return g_cacheSize.load();
}

bool CVantrelFolder::ResetFolder(const std::string& baseTable) {
    if (!BaseTableInViewDef(baseTable))
        return false;
    m_fieldInfo.Invalidate();
    m_templateRecord.Release();
    m_fieldInfo.Init(*this);
    m_keyNumbersCached = false;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_recordLock);
        if (m_recordCache)
            m_recordCache->Clear();
    }
    if (m_session != nullptr)
        m_session->UINotifyAction(kActionResetFolder, m_name, 0);
    const std::string line = "Reset Folder: Basetable " + baseTable + " found in Folder " +
                             m_name.ToAnsi() + "; Reset successfull\n";
    OutputDebugStringA(line.c_str());
    return true;
}

bool CVantrelFolder::IsExcludedFromDBDataSync() {
    if (m_dataSyncExclusion == -1) {
        m_dataSyncExclusion = 0;
        std::string value;
        CObjectModel* model = GetObjectModel();
        if (model != nullptr &&
            model->GetTypeSymbol(m_name.ToAnsi().c_str(), "ExcludeFromDBDataSync", value)) {
            const char* text = value.c_str();
            while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
                ++text;
            if (strncasecmp(text, "true", 4) == 0 || bounded_atoi(text) == 1)
                m_dataSyncExclusion = 1;
        }
    }
    return m_dataSyncExclusion == 1;
}

void CVantrelFolder::ReleaseResources() {
    m_keyFieldNames.clear();
    m_keyNumbersCached = false;
    m_templateRecord.Release();
    {
        const std::lock_guard<std::recursive_mutex> lock(m_recordLock);
        m_recordCache.reset();
        // The command works on one of the session's connections.
        m_selectByKey.Release();
        for (_ParameterPtr& parameter : m_keyParameters)
            parameter.Release();
    }
    m_dbObjDef.reset();
    // A client may hold the folder past its session; it must not reach the session then.
    m_session = nullptr;
}
