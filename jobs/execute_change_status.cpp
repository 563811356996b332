#include "jobs/execute_change_status.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "database/operation_unit.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "jobs/change_status_def.h"
#include "jobs/status_config.h"
#include "jobs/status_record.h"
#include "platform/com/com_variant.h"
#include "platform/com/current_error.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr int kReportCode = 3449;
// The lock right L of a rights word.
constexpr std::uint32_t kLockRight = 0x80;

struct ReportFormat {
    int code;
    const char* format;
};

// Each line is filled with the source key, the target key and the two texts.
constexpr ReportFormat kReports[] = {
    {-1, "___ChangeStatus \"%s\"->\"%s\": Invalid RuntimeCTX"},
    {-2, "___ChangeStatus \"%s\"->\"%s\": source (%s) or target (%s) status unknown"},
    {-3, "___ChangeStatus \"%s\"->\"%s\": OnChange \"%s\" unknown"},
    {-4, "___ChangeStatus \"%s\"->\"%s\": OnEnter \"%s\" unknown"},
    {-5, "___ChangeStatus \"%s\"->\"%s\": Command \"%s\" unknown"},
    {-6, "___ChangeStatus \"%s\"->\"%s\": Command \"%s\" Returnvalue != 0. Application must be "
         "installed for Type \"%s\"."},
    {-11, "___ChangeStatus \"%s\"->\"%s\": could not set OnChangeRights"},
    {-21, "___ChangeStatus \"%s\"->\"%s\": could not set StatusFields in Recordbuffer"},
    {-22, "___ChangeStatus \"%s\"->\"%s\": Command \"%s\" returned nonzero value"},
    {-23, "___ChangeStatus \"%s\"->\"%s\": could not Update Recordbuffer in DataBase: %s"},
    {-24, "___ChangeStatus \"%s\"->\"%s\": ignored: OnEnter \"%s\" returned nonzero value"},
    {-25, "___ChangeStatus \"%s\"->\"%s\": could not set SetRights, the change is taken back"},
    {-26, "___ChangeStatus \"%s\"->\"%s\": ignored: StatusUnlock \"%s\" returned nonzero value"},
    {-27, "___ChangeStatus \"%s\"->\"%s\": could not write the log row, the change is taken back"},
    {-29, "___ChangeStatus \"%s\"->\"%s\": could not commit the change in DataBase, it is taken "
          "back"},
};

// What the event log answers for a row it did not write on purpose (the event or the logging
// off): anything below is a row the database refused.
constexpr int kLogNotWritten = -1;

constexpr const char* kUnlockCheck = "StatusUnLockApplInstalled";
constexpr const char* kUnlock = "StatusUnLock";

// Why the database refused a write: the server's reason the thread's current error holds.
std::string DatabaseReason() {
    const std::string reason = platform::com::CurrentErrorDescription();
    return reason.empty() ? "the database gave no reason" : reason;
}

std::string Trimmed(std::string text) {
    trim(text.data(), text.c_str());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The rights of a status set on the record: owner, groups, and the bits granted and denied.
int SetRights(ISession& session, VTL_DB_WD& context, const RightArgs& rights,
              std::uint32_t extraDenied) {
    return session.setRights(&context, rights.GetOwner(), rights.GetGroup(), rights.GetWorldGroup(),
                             rights.GetGranted(), rights.GetDenied() | extraDenied);
}

} // namespace

Execute_ChangeStatus::Execute_ChangeStatus(const StatusConfig& config, VTL_DB_WD* context,
                                           const ChangeStatusDef* change)
    : m_source(change != nullptr ? config.FindStatus(change->GetSourceKey().c_str()) : nullptr),
      m_target(change != nullptr ? config.FindStatus(change->GetTargetKey().c_str()) : nullptr),
      m_change(change), m_context(as_vtl_db_wd(context)),
      m_session(m_context != nullptr ? m_context->getCU() : nullptr) {
    if (m_context != nullptr)
        m_context->AddRef();
}

Execute_ChangeStatus::~Execute_ChangeStatus() {
    if (m_context != nullptr)
        m_context->Release();
}

const char* Execute_ChangeStatus::SourceKey() const {
    return m_source != nullptr ? m_source->GetKey().c_str() : "";
}

const char* Execute_ChangeStatus::TargetKey() const {
    return m_target != nullptr ? m_target->GetKey().c_str() : "";
}

int Execute_ChangeStatus::Report(int code, const char* first, const char* second) {
    for (const ReportFormat& report : kReports) {
        if (report.code == code)
            errplog(kReportCode, report.format, SourceKey(), TargetKey(), first ? first : "",
                    second ? second : "");
    }
    return code;
}

int Execute_ChangeStatus::Call(const std::string& command, const char* argument) {
    const std::string function = CommandFunctionName(command);
    return m_session->DispatchFunction(m_context, function.c_str(), argument, nullptr);
}

bool Execute_ChangeStatus::Reachable(const std::string& command) {
    return m_session->FunctionExists(m_context, CommandFunctionName(command).c_str());
}

void Execute_ChangeStatus::ClearErrortext() {
    m_session->GetEnvironment().put("Errortext=");
}

std::string Execute_ChangeStatus::RecordType() {
    // The context reports a missing or empty file type as "*": the entity type names it then.
    const std::string fileType = m_context->getFileType();
    if (!empty(fileType.c_str()) && fileType != "*")
        return fileType;
    char* entityType = m_context->getEntityType();
    std::string type = entityType != nullptr ? entityType : "";
    str_free(&entityType);
    return empty(type.c_str()) ? "???" : type;
}

int Execute_ChangeStatus::Execute() {
    // 1. What the change needs.
    if (m_context == nullptr || m_session == nullptr)
        return Report(-1);
    if (m_source == nullptr || m_target == nullptr || m_change == nullptr)
        return Report(-2, SourceKey(), TargetKey());
    if (!m_source->GetOnChange().empty() && !Reachable(m_source->GetOnChange()))
        return Report(-3, m_source->GetOnChange().c_str());
    if (!m_target->GetOnEnter().empty() && !Reachable(m_target->GetOnEnter()))
        return Report(-4, m_target->GetOnEnter().c_str());
    if (m_change->GetCommand(0) != nullptr && !Reachable(m_change->GetCommand(0)))
        return Report(-5, m_change->GetCommand(0));
    const bool keepLock = m_target->GetKeepLock();
    std::atomic<int>* kernelRights = m_session->GetKernelRightsCounter();

    // 2. An application that holds the record may refuse the change.
    if (!keepLock && m_session->FunctionExists(m_context, kUnlockCheck)) {
        const int result = m_session->DispatchFunction(m_context, kUnlockCheck, nullptr, nullptr);
        if (result != 0) {
            Report(-6, kUnlockCheck, RecordType().c_str());
            return result;
        }
        m_unlock = true;
    }

    // 3. What a rollback goes back to.
    m_owner = RecordFieldText(*m_context, "OWNER");
    m_ownerGroup = RecordFieldText(*m_context, "OWNER_GROUP");
    m_worldGroup = RecordFieldText(*m_context, "WORLD_GROUP");
    m_rights = RecordFieldText(*m_context, "RIGHTS");
    // Without the copy (it takes memory only) a take-back answers that it could not be made.
    if (IRecordBuffer* record = m_context->getIRecordBuffer())
        (void)record->Duplicate(&m_duplicate);

    // 4. The rights on leaving the source status.
    if (!m_source->GetOnChangeRights().IsEmpty()) {
        const KernelRights allRights(kernelRights);
        const int result = SetRights(*m_session, *m_context, m_source->GetOnChangeRights(),
                                     keepLock ? 0 : kLockRight);
        if (result != 0) {
            Report(-11);
            Rollback();
            return result;
        }
    }

    // 5. The source status's OnChange, with the target key.
    if (!m_source->GetOnChange().empty()) {
        ClearErrortext();
        const int result = Call(m_source->GetOnChange(), m_change->GetTargetKey().c_str());
        if (result != 0) {
            Rollback();
            return result;
        }
    }

    // 6. The status fields, unless the transition stays in its status.
    if (strcasecmp(m_change->GetTargetKey().c_str(), m_change->GetSourceKey().c_str()) != 0) {
        const KernelRights allRights(kernelRights);
        if (m_context->getFieldNo("STATUS_CHG_USER") >= 0) {
            char* user = m_session->SubstituteEnv("$USERID");
            m_context->setFieldValue("STATUS_CHG_USER", user != nullptr ? user : "");
            str_free(&user);
        }
        if (m_context->getFieldNo("STATUS_CHG_DATE") >= 0) {
            char* date = heap_text_failure_as_none(m_context->substitute("#SYSDATE"));
            m_context->setFieldValue("STATUS_CHG_DATE", date != nullptr ? date : "");
            str_free(&date);
        }
        if (m_context->getFieldNo(kStatusField) >= 0 &&
            m_context->setFieldValue(kStatusField, m_change->GetTargetKey().c_str()) != 0) {
            Report(-21);
            Rollback();
            return -21;
        }
    }

    // 7. The transition's commands, each with the source and the target key.
    const std::string argument = Trimmed(m_change->GetSourceKey()) + " " + m_change->GetTargetKey();
    for (int i = 0; const char* command = m_change->GetCommand(i); ++i) {
        ClearErrortext();
        const int result = Call(command, argument.c_str());
        if (result != 0) {
            Report(-22, command);
            Rollback();
            return result;
        }
    }

    // 8.-12. The record, its rights and its log row are written in one transaction: a write
    // that fails, or a commit that does, leaves the record as it was and no log row.
    COperationUnit unit(m_session, 0, kReportCode);
    const int written = unit.IsOpen() ? WriteChange() : Report(-23, DatabaseReason().c_str());
    if (written != 0) {
        unit.Rollback();
        Rollback();
        return written;
    }
    if (!unit.Commit()) {
        Rollback();
        return Report(-29);
    }
    return 0;
}

int Execute_ChangeStatus::WriteChange() {
    std::atomic<int>* kernelRights = m_session->GetKernelRightsCounter();
    // 8. The record written.
    if (const int result = Update(); result != 0) {
        Report(-23, m_writeFailure.c_str());
        return result;
    }

    // 9. The application's hold released.
    if (m_unlock && m_session->FunctionExists(m_context, kUnlock) &&
        m_session->DispatchFunction(m_context, kUnlock, nullptr, nullptr) != 0)
        Report(-26, SourceKey());

    // 10. The target status's OnEnter, with the source key.
    if (!m_target->GetOnEnter().empty() &&
        Call(m_target->GetOnEnter(), m_change->GetSourceKey().c_str()) != 0)
        Report(-24, m_target->GetOnEnter().c_str());

    // 11. The rights on entering the target status, written with the record, so that no record
    // stays in a status without the rights the status sets.
    if (!m_target->GetSetRights().IsEmpty()) {
        int result = 0;
        {
            const KernelRights allRights(kernelRights);
            result = SetRights(*m_session, *m_context, m_target->GetSetRights(), 0);
        }
        if (result != 0 || Update() != 0)
            return Report(-25);
    }

    // 12. The log event, written last.
    const std::string logText = std::string(SourceKey()) + " \"" + m_source->GetDisplayName() +
                                "\" -> " + TargetKey() + " \"" + m_target->GetDisplayName() + "\"";
    if (m_session->WriteLog(m_context, LogEvent::kChangeStatus, logText.c_str()) < kLogNotWritten)
        return Report(-27);
    return 0;
}

int Execute_ChangeStatus::Update() {
    const KernelRights allRights(m_session->GetKernelRightsCounter());
    // A lock the change must release and cannot is no change: nothing is written.
    if (!m_target->GetKeepLock() && m_context->getFieldNo("RIGHTS") >= 0 &&
        m_session->setRights(m_context, nullptr, nullptr, nullptr, 0, kLockRight) != 0)
        return -1;
    IRecordBuffer* record = m_context->getIRecordBuffer();
    if (record == nullptr) {
        m_writeFailure = "the context holds no record";
        return -1;
    }
    const HRESULT written = record->Update();
    if (written == S_OK) {
        // The change is written; a buffer that cannot be read again keeps the values written.
        (void)record->Load(nullptr);
        return 0;
    }
    // Another session wrote the record since it was read: its user learns why nothing changed.
    if (written == kRecordChangedMeanwhile) {
        m_writeFailure = "another session changed the record since it was read";
        const std::string statement =
            std::string("Errortext=") + m_session->GetUtexText(kChangedMeanwhileText);
        m_session->GetEnvironment().put(statement.c_str());
    } else {
        m_writeFailure = DatabaseReason();
    }
    return -1;
}

void Execute_ChangeStatus::Rollback() {
    const KernelRights allRights(m_session->GetKernelRightsCounter());
    IRecordBuffer* record = m_context->getIRecordBuffer();
    if (m_duplicate && record != nullptr)
        record->Merge(m_duplicate);
    const std::pair<const char*, const std::optional<std::string>*> saved[] = {
        {"OWNER", &m_owner},
        {"OWNER_GROUP", &m_ownerGroup},
        {"WORLD_GROUP", &m_worldGroup},
        {"RIGHTS", &m_rights}};
    for (const auto& [field, value] : saved) {
        if (value->has_value())
            m_context->setFieldValue(field, (*value)->c_str());
    }
    // The rollback follows a failure that is answered already; it is done as far as it goes.
    if (record != nullptr)
        (void)record->Load(nullptr);
}
