/*
 * Answers status questions from one model that is built when first needed and then shared. A
 * question about a record goes from its context to the current status key, from the key to the
 * status in the model, and from there to the name, text or icon; the questions by key enter at the
 * second step. Entering a status is the one path that acts on the record: it runs a command, sets
 * rights and writes the record. The lists of possible changes are made from the same model.
 */
#include "jobs/status.h"

#include "base/error_log.h"
#include "base/kernel_rights.h"
#include "base/memory_stream.h"
#include "interfaces/session.h"
#include "jobs/change_status_def_list.h"
#include "script/vtl_db_wd.h"

STATUS::STATUS(ISession* session) : m_session(session) {}

STATUS::~STATUS() = default;

// The first caller pays for Build; the object is not replaced afterwards, which keeps pointers
// into it usable.
StatusConfig& STATUS::GetConfig() {
    if (!m_config) {
        m_config = std::make_unique<StatusConfig>(m_session);
        m_config->Build();
    }
    return *m_config;
}

const char* STATUS::GetStatusFieldName(VTL_DB_WD*) {
    return kStatusField;
}

int STATUS::HasStatusField(VTL_DB_WD* context) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return -1;
    return wd->getFieldNo(kStatusField) >= 0 ? 1 : 0;
}

const char* STATUS::GetStatusKey(VTL_DB_WD* context) {
    // The member keeps the text alive after the return. CurrentStatus comes through here too, so
    // asking for a name or an icon also replaces a key text returned earlier.
    m_statusKey = GetConfig().GetCurrentStatusKey(context);
    return m_statusKey.c_str();
}

const char* STATUS::GetStartStatusKey(VTL_DB_WD* context) {
    return GetConfig().GetStartStatusKey(context);
}

const StatusDef* STATUS::CurrentStatus(VTL_DB_WD* context) {
    return GetConfig().FindStatus(GetStatusKey(context));
}

// An unknown status gives an empty text here, but null in GetStatusNameByKey, so callers of the
// latter have to test the result.
const char* STATUS::GetStatusName(VTL_DB_WD* context) {
    const StatusDef* status = CurrentStatus(context);
    return status != nullptr ? status->GetDisplayName().c_str() : "";
}

const char* STATUS::GetStatusNameText(VTL_DB_WD* context) {
    const StatusDef* status = CurrentStatus(context);
    return status != nullptr ? status->GetNameText().c_str() : "";
}

const char* STATUS::GetStatusIcon(VTL_DB_WD* context) {
    const StatusDef* status = CurrentStatus(context);
    return status != nullptr ? status->GetIcon() : kDefaultIcon;
}

const char* STATUS::GetStatusNameByKey(const char* key) {
    const StatusDef* status = GetConfig().FindStatus(key);
    return status != nullptr ? status->GetDisplayName().c_str() : nullptr;
}

const char* STATUS::GetStatusIconByKey(const char* key) {
    const StatusDef* status = GetConfig().FindStatus(key);
    return status != nullptr ? status->GetIcon() : kDefaultIcon;
}

const char* STATUS::GetOnEnterByKey(const char* key) {
    const StatusDef* status = GetConfig().FindStatus(key);
    return status != nullptr ? status->GetOnEnter().c_str() : nullptr;
}

int STATUS::RunOnEnter(VTL_DB_WD* context, const char* argument) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = wd != nullptr ? wd->getCU() : nullptr;
    if (session == nullptr)
        return 0;
    // The rights are held until the function returns, so they cover the command, the setting of
    // rights and the writing of the record.
    const KernelRights allRights(session->GetKernelRightsCounter());
    // The status is fixed before the command runs: if the command changes the record's status key,
    // the rights set below are still those of this status.
    const StatusDef* status = CurrentStatus(wd);
    if (status == nullptr)
        return 0;
    if (!status->GetOnEnter().empty()) {
        const std::string function = CommandFunctionName(status->GetOnEnter());
        // The entry command tells its own failures; the status is entered all the same.
        (void)session->DispatchFunction(wd, function.c_str(), argument, nullptr);
    }
    // A status without rights of its own ends here, and the record is not written by this
    // function.
    const RightArgs& rights = status->GetSetRights();
    if (rights.IsEmpty())
        return 0;
    // The record is written only after setRights has returned 0.
    if (session->setRights(wd, rights.GetOwner(), rights.GetGroup(), rights.GetWorldGroup(),
                           rights.GetGranted(), rights.GetDenied()) != 0 ||
        wd->updateRecord() != 0)
        return -1;
    return 0;
}

void STATUS::Dump(std::FILE* stream) {
    if (stream != nullptr) {
        GetConfig().Dump(stream, std::time(nullptr));
        return;
    }
    // Without a stream, the lambda calls Dump again with the opened file, which then takes the
    // branch above.
    constexpr const char* kDumpFile = "status.dmp";
    if (DumpToFile(kDumpFile, [this](std::FILE* file) { Dump(file); }) != 0)
        errplog_errno(4000, kDumpFile);
}

std::unique_ptr<ISubstStatusChanges> STATUS::NewChangeStatusDefList(VTL_DB_WD* context,
                                                                    const char* sourceKey) {
    return std::make_unique<ChangeStatusDefList>(context, GetConfig(), sourceKey);
}

std::unique_ptr<ISubstStatusChanges> STATUS::NewChangeStatusDefListAll(VTL_DB_WD*) {
    return ChangeStatusDefList::All(GetConfig());
}
