// The session's event log: one row of the folder VTL_LOG per written event, inserted under kernel
// rights with the defer flag cleared, so that writing a row neither asks for record rights nor
// propagates a data change. Non-reentrant through the filter's write depth.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/kernel_rights.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "platform/com/error_info.h"
#include "script/vtl_db_wd.h"

#include <cctype>

namespace {

constexpr int kLogErrorCode = 10000;
constexpr char kLogFolderName[] = "VTL_LOG";

// Results of WriteLog.
constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr int kLoggingOff = -1;
constexpr int kNoRecordBuffer = -2;
constexpr int kInsertFailed = -3;

bool IsBlank(const char* text) {
    if (text == nullptr)
        return true;
    for (; *text != '\0'; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// Sets one field of the row; the result is not looked at (a missing column leaves it out).
void SetField(IRecordBuffer& row, const char* field, const VARIANT& value) {
    row.SetValue(CComVariant(std::string_view(field)), value);
}

void SetTextField(IRecordBuffer& row, const char* field, const std::string& text) {
    SetField(row, field, CComVariant(std::string_view(text)));
}

// Takes over the context record's key and entity type, each only when the record delivers it.
void SetContextKey(IRecordBuffer& row, IRecordBuffer& record) {
    CComVariant key(0.0);
    if (FAILED(record.GetValue(CComVariant(std::string_view("QELKEY")), &key)))
        return;
    SetField(row, "LOGQELKEY", key);
    CComVariant entityType(LONG{0});
    if (SUCCEEDED(record.GetValue(CComVariant(std::string_view("ENTITY_TYPE")), &entityType)))
        SetField(row, "LOGETYPE", entityType);
}

// The description of the thread's current error information, which stays current for the
// caller; empty when there is none.
std::string CurrentErrorDescription() {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return "";
    CComBSTR description;
    info->GetDescription(&description);
    SetErrorInfo(0, info);
    return description.ToAnsi();
}

// Clears the session's defer flag for the lifetime of the object and restores it afterwards,
// whichever way the scope is left.
class DeferPause {
public:
    explicit DeferPause(CVANTRELUser& session)
        : m_session(session), m_saved(session.IsDeferringDBDataSync()) {
        m_session.SetDeferDBDataSync(false);
    }
    ~DeferPause() { m_session.SetDeferDBDataSync(m_saved); }
    DeferPause(const DeferPause&) = delete;
    DeferPause& operator=(const DeferPause&) = delete;

private:
    CVANTRELUser& m_session;
    bool m_saved;
};

} // namespace

int CVANTRELUser::WriteLog(VTL_DB_WD* context, int eventId, const char* text) {
    if (!m_logEventFilter.TryEnterWrite())
        return kNotWritten;
    int result = kWritten;
    bool inserted = false;
    try {
        if (!m_logEventFilter.IsEnabled(eventId)) {
            result = kNotWritten;
        } else if (!m_logEventFilter.IsLoggingOn()) {
            result = kLoggingOff;
        } else {
            CComPtr<IVantrelFolder> folder;
            CComPtr<IRecordBuffer> row;
            const CComBSTR folderName{std::string_view(kLogFolderName)};
            if (FAILED(GetFolder(folderName, &folder)) || folder == nullptr) {
                errplog(kLogErrorCode, "Error: Folder VTL_LOG missing, logging disabled!");
                m_logEventFilter.SwitchLoggingOff();
                result = kLoggingOff;
            } else if (FAILED(folder->CreateBuffer(&row)) || row == nullptr) {
                errplog(kLogErrorCode, "Error: could not create Log-RecordBuffer for Folder "
                                       "VTL_LOG, logging disabled!");
                result = kNoRecordBuffer;
            } else {
                const KernelRights rights(GetKernelRightsCounter());
                IRecordBuffer* record =
                    script::is_vtl_db_wd(context) ? context->getIRecordBuffer() : nullptr;
                if (record != nullptr)
                    row->Merge(record);
                if (!IsBlank(text))
                    SetTextField(*row, "LOG_DATA", text);
                SetTextField(*row, "LOG_USERGROUP", GetEnvString("ACTIVE_GROUP"));
                SetTextField(*row, "LOG_USERNAME", GetEnvString("USERID"));
                if (record != nullptr)
                    SetContextKey(*row, *record);
                SetTextField(*row, "LOG_COMPUTERID", GetComputerID());
                SetTextField(*row, "LOG_SOURCE", m_logEventFilter.GetEventName(eventId));
                const DeferPause pause(*this);
                inserted = row->Insert() == S_OK;
                if (!inserted) {
                    // A row the database refuses is a failure of the operation it records.
                    result = kInsertFailed;
                    errplog(kLogErrorCode, "Error: the row of %s cannot be written to VTL_LOG: %s",
                            m_logEventFilter.GetEventName(eventId).c_str(),
                            CurrentErrorDescription().c_str());
                }
            }
        }
    } catch (...) {
        // A failure before the row was stored is a failed insert; one after it changes nothing.
        if (!inserted)
            result = kInsertFailed;
    }
    m_logEventFilter.LeaveWrite();
    return result;
}

int CVANTRELUser::LogWrite(VTL_DB_WD* context, const char* eventName, const char* text) {
    return WriteLog(context, m_logEventFilter.GetOrAddEventId(eventName ? eventName : ""), text);
}
