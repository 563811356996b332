#pragma once
// CIntervalTaskDbDatasyncOne: the run-once task "ONEDATASYNC" that carries one change of a base
// table row (action 1 delete, 2 insert, 3 update, 4 reset folders) to one open folder of the
// session. The folder is not owned; it must outlive the task (the session keeps its folders).

#include "jobs/interval_task.h"

#include <string>

class CVantrelFolder;

class CIntervalTaskDbDatasyncOne : public CIntervalTask {
public:
    // A run-once task due interval milliseconds from now (at once for 0 or less).
    CIntervalTaskDbDatasyncOne(CVantrelFolder* folder, std::string baseTable, int action,
                               std::string key, int interval);

    // The folder's DBDataSyncOne of the change: its result.
    int Execute(ISession* session) override;
    // The folder's DBDataSyncOneCheck of the change.
    bool IsEnabled() override;
    // The base text, then " \t(folder= <folder name>, basetable=<table>, action=<n> key=<key>)".
    std::string Describe() const override;

    CVantrelFolder* GetFolder() const { return m_folder; }
    const std::string& GetBaseTable() const { return m_baseTable; }
    const std::string& GetKey() const { return m_key; }
    int GetAction() const { return m_action; }

private:
    CVantrelFolder* m_folder;
    std::string m_baseTable;
    std::string m_key;
    int m_action;
};
