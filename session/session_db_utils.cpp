// The database utilities that scripts call on the session: making a folder's connection live
// again, and bringing the client, the folders' record caches, the selection cache and the
// change-journal start up to date after changes the session did not see.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"

namespace {

// Client notifications: the record is gone, it changed (103 in mode 101), everything changed.
constexpr LONG kNotifyRecordGone = 1;
constexpr LONG kNotifyRecordChanged = 3;
constexpr LONG kNotifyRecordChangedReload = 103;
constexpr LONG kNotifyAllChanged = 10;

constexpr int kCodeDBUtils = 2125;
// The tasks that carry single changes to folders; a resynchronisation makes them pointless.
constexpr const char* kOneDataSyncTask = "ONEDATASYNC";

} // namespace

int CVANTRELUser::DBUtilsReconnect(VTL_DB_WD* context) {
    try {
        if (context == nullptr || !script::is_vtl_db_wd(context))
            return -1;
        CVantrelFolder* folder = CVantrelFolder::FromInterface(context->getIFolder());
        if (folder == nullptr)
            return -1;
        // A connection that stays away is a failure the caller shows the user.
        if (!folder->CheckConnection())
            return -1;
        InfoMessageF("%s", GetUtexText("GUI1451").c_str());
        DBUtilsSync(nullptr, 2);
        return 0;
    } catch (...) {
        errplog(kCodeDBUtils, "Unhandled Exeption in CVANTRELUser::DBUtilsReconnect");
        return -1;
    }
}

int CVANTRELUser::DBUtilsSync(VTL_DB_WD* context, int mode) {
    // Empties the record cache of every open folder.
    const auto clearFolderCaches = [this] {
        const std::lock_guard<std::recursive_mutex> lock(m_foldersMutex);
        for (auto& [name, folder] : m_folders)
            if (folder)
                folder->InvalidateCacheAtRecId(nullptr, -1);
    };
    try {
        switch (mode) {
        case 1:
        case 101: {
            if (context == nullptr || !script::is_vtl_db_wd(context))
                return 0;
            IRecordBuffer* record = context->getIRecordBuffer();
            if (record == nullptr)
                return 0;
            LONG recordId = 0;
            HRESULT hr = record->get_RecID(&recordId);
            if (SUCCEEDED(hr) && recordId > 0)
                hr = record->Load(nullptr);
            const LONG action = FAILED(hr)    ? kNotifyRecordGone
                                : mode == 101 ? kNotifyRecordChangedReload
                                              : kNotifyRecordChanged;
            UINotifyAction(action, CComBSTR(std::string_view(context->getFolderName())), recordId);
            break;
        }
        case 2:
            GetSelectionCache()->Invalidate("");
            UINotifyAction(kNotifyAllChanged, CComBSTR(u""), 0);
            break;
        case 3: {
            clearFolderCaches();
            GetSelectionCache()->Invalidate("");
            SetDeferDBDataSync(true);
            m_intervalTaskList.RemoveTask(kOneDataSyncTask);
            // The next journal run starts after the newest entry: what came before is covered
            // by the caches just cleared.
            CVantrelConnection connection(this, database::kDefaultConnectionName);
            connection.DBDataSyncGetLastID();
            UINotifyAction(kNotifyAllChanged, CComBSTR(u""), 0);
            break;
        }
        case 4:
            clearFolderCaches();
            GetSelectionCache()->Invalidate("");
            break;
        case 10:
            SetDeferDBDataSync(false);
            break;
        case 11:
            SetDeferDBDataSync(true);
            break;
        default:
            break;
        }
        return 0;
    } catch (const _com_error& e) {
        ReportComError(e, kCodeDBUtils);
        return -1;
    } catch (...) {
        errplog(kCodeDBUtils, "Unhandled Exeption in CVANTRELUser::DBUtilsSync");
        return -1;
    }
}
