#pragma once
// Execute_ChangeStatus: one status change of the record of a context along one transition of the
// model: checks, the rights on leaving, the source status's OnChange, the status fields and the
// transition's commands, rolled back in the record buffer when one of these fails; then, in one
// database transaction, the record's guarded update, the unlock, the target status's OnEnter, its
// rights and the log event, so that a failure leaves the record as it was and no log row. Every
// failure is one error-log line (3449). Made, executed once and destroyed on the session's thread;
// it holds a reference on the context while it lives.

#include "platform/com/com_ptr.h"

#include <optional>
#include <string>

class ChangeStatusDef;
class StatusConfig;
class StatusDef;
struct IRecordBuffer;
struct ISession;
struct VTL_DB_WD;

class Execute_ChangeStatus {
public:
    // The record's write answers this when it finds the record changed since it was read.
    static constexpr int kRecordChangedMeanwhile = 301;
    // The text left in "Errortext" when the update is refused for that reason.
    static constexpr const char* kChangedMeanwhileText = "QELS306";

    // The source and target statuses are those of the model that the transition's keys name.
    Execute_ChangeStatus(const StatusConfig& config, VTL_DB_WD* context,
                         const ChangeStatusDef* change);
    virtual ~Execute_ChangeStatus();
    Execute_ChangeStatus(const Execute_ChangeStatus&) = delete;
    Execute_ChangeStatus& operator=(const Execute_ChangeStatus&) = delete;

    // 0 when the change took place; else a negative code of the report or the result of the
    // function or write that failed.
    [[nodiscard]] int Execute();
    // Writes the error-log line of the code with the two texts (null as ""): the code.
    int Report(int code, const char* first = nullptr, const char* second = nullptr);

private:
    // Takes the record buffer back to what it held and reads the record again.
    void Rollback();
    // Clears the lock right L unless the target status keeps it, then writes and reloads the
    // record: 0, or -1 when the write fails, with the reason in m_writeFailure.
    [[nodiscard]] int Update();
    // The writes of the change inside its transaction (the record, the unlock, OnEnter, the
    // target's rights, the log row): 0, or the failure's code after its report.
    [[nodiscard]] int WriteChange();
    // Calls the function a command text names with the argument: its result.
    int Call(const std::string& command, const char* argument);
    bool Reachable(const std::string& command);
    void ClearErrortext();
    // The record's type for a report: its file type, else its entity type, else "???".
    std::string RecordType();
    const char* SourceKey() const;
    const char* TargetKey() const;

    const StatusDef* m_source;
    const StatusDef* m_target;
    const ChangeStatusDef* m_change;
    VTL_DB_WD* m_context; // counted; null when the context was not tagged
    ISession* m_session;
    std::optional<std::string> m_owner;
    std::optional<std::string> m_ownerGroup;
    std::optional<std::string> m_worldGroup;
    std::optional<std::string> m_rights;
    bool m_unlock = false;
    std::string m_writeFailure; // why the last Update failed
    CComPtr<IRecordBuffer> m_duplicate;
};
