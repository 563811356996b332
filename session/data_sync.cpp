// Data changes arriving at the session: each change of a base-table row (from the session's own
// writes, the change journal or a folder reset) forgets the cached selections of the views that
// read the table and becomes one run-once data-sync task per open folder it concerns, with the
// per-run bookkeeping that keeps a change from being handled twice.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "database/connection_factory.h"
#include "database/db_trace.h"
#include "database/vantrel_connection.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/vantrel_folder.h"
#include "jobs/interval_task_db_datasync_one.h"
#include "types/object_model.h"

#include <memory>
#include <strings.h>

namespace {

constexpr int kActionDelete = 1;
constexpr int kActionInsert = 2;
constexpr int kActionUpdate = 3;
constexpr int kActionResetFolders = 4;
constexpr int kTraceDataSync = 0x1000;
constexpr int kTraceSelectionCache = 0x2;
// The data-sync tasks are due one millisecond after they are made.
constexpr int kTaskInterval = 1;

// One change as the folder walk sees it.
struct Change {
    const std::string& baseTable;
    int action;
    const std::string& key;
    bool ownWrite;
    const std::string& entityType;
    bool entityTypeTest;
    bool traced;
};

// Whether the change passes the folder by: a folder whose cache never held a record has nothing
// to drop for a delete, and learns of new rows only when it is a configured folder; a folder of
// another entity type than the written record's; a folder whose view does not read the table; a
// folder excluded from the data sync.
bool SkipsFolder(CVANTRELUser& session, CVantrelFolder& folder, const std::string& name,
                 const Change& change) {
    CObjectModel* model = session.GetObjectModel();
    std::string symbol;
    if (folder.GetRecordCachePutCount() == 0) {
        if (change.action == kActionDelete)
            return true;
        if ((change.action == kActionInsert || change.action == kActionUpdate) &&
            (model == nullptr || !model->GetTypeSymbol(name.c_str(), "DBVIEW", symbol))) {
            if (change.traced)
                DBTraceText(base::FormatTextF("CVANTRELUser::DBDataSync(): \"%s\" -> Folder "
                                              "ignored on DBDataSync()! unknown in Configuration!",
                                              name.c_str())
                                .c_str());
            return true;
        }
    }
    if (change.entityTypeTest && !change.entityType.empty() && model != nullptr &&
        model->GetTypeSymbol(name.c_str(), "Entity_Type", symbol) &&
        strcasecmp(symbol.c_str(), change.entityType.c_str()) != 0 &&
        !model->EntityTypeIsParentOf(symbol.c_str(), change.entityType.c_str(), true)) {
        if (change.traced)
            DBTraceText(base::FormatTextF("CVANTRELUser::DBDataSync(): ETypes don't match: "
                                          "Folder:\"%s\"<>Record:\"%s\" -> Folder ignored on "
                                          "DBDataSync()!",
                                          symbol.c_str(), change.entityType.c_str())
                            .c_str());
        return true;
    }
    return !folder.BaseTableInViewDef(change.baseTable) || folder.IsExcludedFromDBDataSync();
}

// Carries the change to one folder: a reset, or a data-sync task for the folder.
void SyncFolder(CVANTRELUser& session, CVantrelFolder& folder, const Change& change) {
    const std::string name = folder.GetNameRef().ToAnsi();
    if (change.traced) {
        try {
            CComBSTR keys;
            folder.GetKeyFieldList(keys);
            DBTraceText(base::FormatTextF("CVANTRELUser::DBDataSync(): Folder='%s'(DBKey='%s') "
                                          "with Basetable=%s, Action=%d, Key=%s",
                                          name.c_str(), keys.ToAnsi().c_str(),
                                          change.baseTable.c_str(), change.action,
                                          change.key.c_str())
                            .c_str());
        } catch (...) {
            errplog(2128, "Unhandled Exception in CVANTRELUser::DBDataSync(...) while DBTRACE");
        }
    }
    if (change.action == kActionResetFolders) {
        folder.ResetFolder(change.baseTable);
        return;
    }
    if (SkipsFolder(session, folder, name, change))
        return;
    const CDBTraceTimer timer("CVANTRELUser::DBDataSync()", "Push CIntervalTaskDbDatasyncOne",
                              kTraceDataSync, change.traced ? kTraceDataSync : 0);
    session.GetIntervalTaskList().AddTask(
        std::make_unique<CIntervalTaskDbDatasyncOne>(&folder, change.baseTable, change.action,
                                                     change.key, kTaskInterval),
        change.ownWrite);
}

} // namespace

int CVANTRELUser::ResetFolder(const std::string& baseTable, bool skipJournal) {
    try {
        int result = 0;
        if (!skipJournal) {
            // The other sessions reset their folders when their next journal run reads the row.
            CVantrelConnection handle(this, database::kDefaultConnectionName);
            if (handle.LogResetFolders(baseTable) != 0) {
                // The other sessions never hear of this reset, so the caller is told. The own
                // folders are reset all the same: reading the table anew is right either way.
                errplog(2800,
                        "CVANTRELUser::ResetFolder: the folder reset of %s could not be "
                        "journaled",
                        baseTable.c_str());
                result = -1;
            }
        }
        DBDataSync(baseTable, kActionResetFolders, "", false, "");
        return result;
    } catch (...) {
        errplog(2800, "Error in CVANTRELUser::ResetFolder");
        return -1;
    }
}

void CVANTRELUser::ClearSyncedBaseTables() {
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    m_syncedBaseTables.clear();
}

void CVANTRELUser::ClearClientDBDataSyncItems(bool keep) {
    if (keep)
        return;
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    m_clientDBDataSyncItemsDone.Clear();
}

void CVANTRELUser::DBDataSync(const std::string& baseTable, int action, const std::string& key,
                              bool ownWrite, const std::string& entityType) {
    try {
        const int trace = GetDBTraceFlags();
        const bool traced = (trace & kTraceDataSync) != 0;
        const bool entityTypeTest = m_environment.getInt("IgnoreEtypeOnDBDataSync", 0) <= 0;
        if (traced)
            DBTraceText(entityTypeTest
                            ? "Entity_Type optimization is enabled! ($(IgnoreEtypeOnDBDataSync) "
                              "<= 0)"
                            : "Entity_Type optimization is disabled! ($(IgnoreEtypeOnDBDataSync) "
                              "> 0)");
        const std::string detail = base::FormatTextF("BaseTable=%s Action=%d, Key=%s ",
                                                     baseTable.c_str(), action, key.c_str());
        const CDBTraceTimer timer("CVANTRELUser::DBDataSync()", detail.c_str(), kTraceDataSync,
                                  trace);
        bool firstOfRun = false;
        {
            const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
            if (m_environment.getInt("DBSYNC_INTERVAL", 0) > 0) {
                // A journal row of a change the session has handled already (its own write,
                // replayed before the journal run read it) is not handled again.
                if (!ownWrite && m_clientDBDataSyncItemsDone.IsDone(baseTable, action, key))
                    return;
                m_clientDBDataSyncItemsDone.MarkDone(baseTable, action, key);
            }
            firstOfRun = m_syncedBaseTables.emplace(baseTable, true).second;
        }
        // Only the folders that read the table can take the change; the trace shows every
        // folder's decision.
        std::vector<CVantrelFolder*> reading;
        std::vector<CVantrelFolder*> walked;
        {
            const std::lock_guard<std::recursive_mutex> lock(m_foldersMutex);
            reading = m_folderIndex.FoldersReading(m_folders, baseTable);
            walked = traced ? session::FolderBaseTableIndex::AllFolders(m_folders) : reading;
        }
        if (firstOfRun) {
            for (CVantrelFolder* folder : reading) {
                CComBSTR view;
                folder->get_DBViewName(&view);
                const std::string viewName = view.ToAnsi();
                GetSelectionCache()->Invalidate(viewName);
                if (trace & kTraceSelectionCache)
                    DBTraceText(("cleanup SelectionCache for ViewName " + viewName).c_str());
            }
        }
        const Change change{baseTable, action, key, ownWrite, entityType, entityTypeTest, traced};
        for (CVantrelFolder* folder : walked) {
            // One folder's failure leaves the others' share of the change standing.
            try {
                SyncFolder(*this, *folder, change);
            } catch (...) {
                errplog(2128, "Unhandled Exception in DBDataSync (Folder '%s')",
                        folder->GetNameRef().ToAnsi().c_str());
            }
        }
    } catch (...) {
        errplog(2128, "Unhandled Exception in DBDataSync");
    }
}

std::set<std::string> CVANTRELUser::GetSyncedBaseTables() const {
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    std::set<std::string> names;
    for (const auto& entry : m_syncedBaseTables)
        names.insert(entry.first);
    return names;
}

std::set<std::string> CVANTRELUser::GetClientDBDataSyncItemsDone() const {
    const std::lock_guard<std::mutex> lock(m_dataChangeMutex);
    return m_clientDBDataSyncItemsDone.Texts();
}
