/*
 * Stores one row change and hands the same table, action and key to the folder, for the check in
 * IsEnabled as for the work in Execute.
 */
#include "jobs/interval_task_db_datasync_one.h"

#include "dataobjects/vantrel_folder.h"

#include <utility>

CIntervalTaskDbDatasyncOne::CIntervalTaskDbDatasyncOne(CVantrelFolder* folder,
                                                       std::string baseTable, int action,
                                                       std::string key, int interval)
    : CIntervalTask("ONEDATASYNC", true, interval), m_folder(folder),
      m_baseTable(std::move(baseTable)), m_key(std::move(key)), m_action(action) {}

int CIntervalTaskDbDatasyncOne::Execute(ISession*) {
    // Unlike the base, this does not call Reschedule; the constructor passes true for run-once, so
    // Reschedule would leave the due value unchanged anyway.
    return m_folder->DBDataSyncOne(m_baseTable, m_action, m_key);
}

bool CIntervalTaskDbDatasyncOne::IsEnabled() {
    return m_folder->DBDataSyncOneCheck(m_baseTable, m_action, m_key);
}

std::string CIntervalTaskDbDatasyncOne::Describe() const {
    return CIntervalTask::Describe() + " \t(folder= " + m_folder->GetNameRef().ToAnsi() +
           ", basetable=" + m_baseTable + ", action=" + std::to_string(m_action) + " key=" + m_key +
           ")";
}
