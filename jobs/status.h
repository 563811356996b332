#pragma once
// STATUS: the session's status front, made with the session and kept for its life. It builds the
// session's status model (StatusConfig) on its first use and keeps it unchanged until the session
// ends; it answers the status questions of the substitutions and of the status change, gives a
// record its start status, runs the OnEnter command of a record's status and writes the model's
// dump. Used on the session's thread. Texts returned belong to the model and stay valid for the
// session's life, except GetStatusKey's copy (valid until its next call).

#include "jobs/status_config.h"
#include "script/subst_status.h"

#include <cstdio>
#include <memory>
#include <string>

struct ISession;

class STATUS : public ISubstStatus {
public:
    // The icon of a status that has none, and of a key that names no status.
    static constexpr const char* kDefaultIcon = StatusDef::kDefaultIcon;

    // The session may be null: the model is then the built-in one.
    explicit STATUS(ISession* session);
    virtual ~STATUS();
    STATUS(const STATUS&) = delete;
    STATUS& operator=(const STATUS&) = delete;

    // The session's model, built on the first call.
    StatusConfig& GetConfig();

    // "STATUSKEY".
    const char* GetStatusFieldName(VTL_DB_WD* context) override;
    // 1 when the record of the context has the status field, 0 when not, -1 without a context.
    int HasStatusField(VTL_DB_WD* context);
    const char* GetStatusKey(VTL_DB_WD* context) override;
    const char* GetStartStatusKey(VTL_DB_WD* context) override;
    const char* GetStatusName(VTL_DB_WD* context) override;
    const char* GetStatusNameText(VTL_DB_WD* context) override;
    const char* GetStatusIcon(VTL_DB_WD* context) override;
    const char* GetStatusNameByKey(const char* key) override;
    const char* GetStatusIconByKey(const char* key) override;
    // The OnEnter command of the status the key names; null when it names none.
    const char* GetOnEnterByKey(const char* key) override;
    // Under kernel rights: the OnEnter command of the record's current status called with the
    // argument (its first word names the function), then the status's rights set and the record
    // written. Nothing for a record without a known status. 0, or -1 when the status's rights
    // could not be set or the record not written (the command's own result is not used).
    [[nodiscard]] int RunOnEnter(VTL_DB_WD* context, const char* argument);
    // The dump of the model to the stream, or to "status.dmp" in the current directory (4000 in
    // the error log when it cannot be written).
    void Dump(std::FILE* stream);

    std::unique_ptr<ISubstStatusChanges> NewChangeStatusDefList(VTL_DB_WD* context,
                                                                const char* sourceKey) override;
    std::unique_ptr<ISubstStatusChanges> NewChangeStatusDefListAll(VTL_DB_WD* context) override;

private:
    // The status of the record's current status key; null when there is none.
    const StatusDef* CurrentStatus(VTL_DB_WD* context);

    ISession* m_session;
    std::unique_ptr<StatusConfig> m_config;
    std::string m_statusKey;
    std::string m_startStatusKey;
};
