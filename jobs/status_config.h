#pragma once
// StatusConfig: the session's status model: its statuses (StatusDef) and the transitions between
// them (ChangeStatusDef), each in the order read; every search walks from the start, so the
// first fitting entry wins. Build reads the session's "Status" configuration component, or sets
// up the built-in table when it cannot; the five job statuses always follow the statuses read.
// The model answers the start and current status of a record, selects the transitions that
// apply to a record and writes the model's dump. Used on the session's thread, no lock.

#include "jobs/change_status_def.h"
#include "jobs/status_def.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

struct IConfigurationComponent;
struct ISession;
struct VTL_DB_WD;

class StatusConfig {
public:
    // An empty model of the session (null: no session; names are then not expanded and no
    // configuration is read).
    explicit StatusConfig(ISession* session);
    StatusConfig(const StatusConfig&) = delete;
    StatusConfig& operator=(const StatusConfig&) = delete;

    // The model of the session: its configuration (Load) or else the built-in table
    // (LoadDefaults).
    void Build();
    // Reads the statuses and transitions of the status component and appends the job statuses:
    // true. False, the model unchanged, without a component, when its children cannot be walked
    // or it has no child.
    bool Load(IConfigurationComponent* statusComponent);
    // The fourteen built-in statuses, the job statuses and the 31 built-in transitions.
    void LoadDefaults();
    // Appends a status, a transition, the five job statuses.
    StatusDef& AddStatus(std::unique_ptr<StatusDef> status);
    ChangeStatusDef& AddChange(std::unique_ptr<ChangeStatusDef> change);
    void AddJobStatuses();

    int CountStatuses() const { return static_cast<int>(m_statuses.size()); }
    const StatusDef& GetStatusAt(int i) const { return *m_statuses[i]; }
    // The first status the key matches; null when none does.
    const StatusDef* FindStatus(const char* key) const;
    // The number of all transitions; CopyChanges puts at most capacity of them, in table order,
    // into the array and returns the number of all.
    int CountChanges() const { return static_cast<int>(m_changes.size()); }
    int CopyChanges(const ChangeStatusDef** array, int capacity) const;
    // The transitions that apply to the record of the context from the source key, in table
    // order, at most capacity of them, into the array: their number. None without a source key,
    // for a record that may not change status at this site or is locked by another user, and for
    // transitions whose conditions do not all give exactly 1.
    int SelectChanges(VTL_DB_WD* context, const char* sourceKey, const ChangeStatusDef** array,
                      int capacity) const;

    // The key of the record's start status, owned by the model (context may be null: the first
    // status whose condition holds, else the first status); "" for a model without statuses.
    const char* GetStartStatusKey(VTL_DB_WD* context) const;
    // The key of the record's current status: its STATUSKEY when that names a status, else the
    // start status; at most 199 characters; "" without context.
    std::string GetCurrentStatusKey(VTL_DB_WD* context) const;

    // Writes the dump of the model with the time as its first line (ctime form).
    void Dump(std::FILE* stream, std::time_t now) const;

private:
    // Reads one status component: its StatusDef and the transitions of its own children.
    void ReadStatusComponent(IConfigurationComponent* component);

    ISession* m_session;
    std::vector<std::unique_ptr<StatusDef>> m_statuses;
    std::vector<std::unique_ptr<ChangeStatusDef>> m_changes;
};

// The field that holds a record's status.
inline constexpr const char* kStatusField = "STATUSKEY";
