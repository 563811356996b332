/*
 * Shows a test what data-sync work a session has queued, and puts a record into a folder's cache
 * so that changes to it matter there. DataSyncTasks only reads the task list and leaves the tasks
 * waiting.
 */
#include "support/data_sync_tasks.h"

#include "base/kernel_rights.h"
#include "dataobjects/vantrel_folder.h"
#include "jobs/interval_task_db_datasync_one.h"
#include "jobs/interval_task_list.h"
#include "session/vantrel_user.h"

namespace testsupport {

std::vector<std::string> DataSyncTasks(CVANTRELUser& session) {
    std::vector<std::string> texts;
    for (const bool priority : {true, false}) {
        for (const CIntervalTask* task : session.GetIntervalTaskList().GetTasks(priority)) {
            // The list holds other kinds of interval tasks too; the cast yields null for those and
            // they are passed over.
            const auto* one = dynamic_cast<const CIntervalTaskDbDatasyncOne*>(task);
            if (one == nullptr)
                continue;
            texts.push_back(std::string(priority ? "P " : "N ") +
                            one->GetFolder()->GetNameRef().ToAnsi() + " " + one->GetBaseTable() +
                            " " + std::to_string(one->GetAction()) + " " + one->GetKey());
        }
    }
    return texts;
}

long CacheRecord(CVantrelFolder& folder, const CComVariant& key) {
    // Lives until the function returns, so building the id and reading the record both happen
    // under it.
    const KernelRights rights(folder.GetUser()->GetKernelRightsCounter());
    CComPtr<IRecordBuffer> probe;
    LONG id = 0;
    // The probe carries only the key, which is what the record id is built from.
    if (folder.CreateBuffer(&probe) != S_OK ||
        probe->SetValue(CComVariant(u"QELKEY"), key) != S_OK ||
        folder.buildRecID(probe, &id) != S_OK)
        return 0;
    CComPtr<IRecordBuffer> cached;
    return folder.GetRecordAtRecId(id, &cached) == S_OK && cached != nullptr ? id : 0;
}

} // namespace testsupport
