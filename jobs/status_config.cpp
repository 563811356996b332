// The status model: building it, its lookups, the start and current status of a record and the
// selection of the transitions that apply to a record.
#include "jobs/status_config.h"

#include "base/text_scan.h"
#include "interfaces/configuration_interfaces.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "jobs/status_record.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Current status keys are copied with at most this many characters.
constexpr std::size_t kLongestKey = 199;

// The truth of a status's start condition for the context: 0 for none, else 1, 0, or negative
// for a condition that does not compile or evaluate.
int StartCondition(VTL_DB_WD* context, const StatusDef& status) {
    // A status without a condition passes an empty text and gives 0, the same as one that is
    // false. A caller that wants a missing condition to count has to test for it separately.
    return wd_checkcond(context, status.GetDefault().c_str());
}

std::string Shortened(std::string text) {
    if (text.size() > kLongestKey)
        text.resize(kLongestKey);
    return text;
}

} // namespace

StatusConfig::StatusConfig(ISession* session) : m_session(session) {}

void StatusConfig::Build() {
    CComPtr<IConfigurationComponent> component;
    // The session is tested before it is used. A failed Load leaves the model unchanged, so the
    // built-in table never mixes with half a configuration.
    if (m_session != nullptr &&
        SUCCEEDED(m_session->GetConfiguration(CONFIGTYPE_Status, &component)) && Load(component))
        return;
    LoadDefaults();
}

StatusDef& StatusConfig::AddStatus(std::unique_ptr<StatusDef> status) {
    m_statuses.push_back(std::move(status));
    return *m_statuses.back();
}

ChangeStatusDef& StatusConfig::AddChange(std::unique_ptr<ChangeStatusDef> change) {
    m_changes.push_back(std::move(change));
    return *m_changes.back();
}

const StatusDef* StatusConfig::FindStatus(const char* key) const {
    for (const auto& status : m_statuses) {
        if (status->Matches(key))
            return status.get();
    }
    return nullptr;
}

// The result may exceed capacity, which tells the caller that the array was too small; a capacity
// of 0 just asks for the number.
int StatusConfig::CopyChanges(const ChangeStatusDef** array, int capacity) const {
    const int count = std::min(capacity, CountChanges());
    for (int i = 0; i < count; ++i)
        array[i] = m_changes[i].get();
    return CountChanges();
}

int StatusConfig::SelectChanges(VTL_DB_WD* context, const char* sourceKey,
                                const ChangeStatusDef** array, int capacity) const {
    if (empty(sourceKey))
        return 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return 0;
    if (!MayChangeStatusHere(*wd) || IsLockedByAnotherUser(*wd))
        return 0;
    int count = 0;
    for (const auto& change : m_changes) {
        if (count >= capacity)
            break;
        const std::string& source = change->GetSourceKey();
        // An empty source key would compare equal over zero characters and fit every record, hence
        // the separate test.
        if (source.empty() || strncasecmp(sourceKey, source.c_str(), source.size()) != 0)
            continue;
        bool holds = true;
        // Stops at the first condition that does not give 1; a negative result from a faulty
        // condition also rules the transition out. A transition without conditions applies.
        for (int i = 0; holds && change->GetCondition(i) != nullptr; ++i)
            holds = wd_checkcond(wd, change->GetCondition(i)) == 1;
        if (holds)
            array[count++] = change.get();
    }
    return count;
}

// Tries in turn the status the record already names, the type's StartStatus property, the first
// status whose condition holds, and finally the first status of the model.
const char* StatusConfig::GetStartStatusKey(VTL_DB_WD* context) const {
    if (m_statuses.empty())
        return "";
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd != nullptr) {
        std::string own = RecordFieldText(*wd, kStatusField).value_or("");
        trim(own.data(), own.c_str());
        // The trim works inside the string's own buffer, so the length has to be brought back to
        // the new terminator.
        own.resize(std::strlen(own.c_str()));
        const StatusDef* status = FindStatus(own.c_str());
        if (status != nullptr && StartCondition(wd, *status) > 0)
            return status->GetKey().c_str();
        ITypeModel* types = wd->getTypeModel();
        std::string property;
        if (wd->getIFolder() != nullptr && types != nullptr &&
            types->GetProperty(wd, "StartStatus", property) && !empty(property.c_str())) {
            status = FindStatus(property.c_str());
            // Only here does a missing start condition count as consent, because the type names
            // the status explicitly.
            if (status != nullptr &&
                (empty(status->GetDefault().c_str()) || StartCondition(wd, *status) > 0))
                return status->GetKey().c_str();
        }
    }
    // Also reached without a context; the conditions are then evaluated with a null one.
    for (const auto& status : m_statuses) {
        if (StartCondition(wd, *status) > 0)
            return status->GetKey().c_str();
    }
    return m_statuses.front()->GetKey().c_str();
}

std::string StatusConfig::GetCurrentStatusKey(VTL_DB_WD* context) const {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return "";
    std::string value = RecordFieldText(*wd, kStatusField).value_or("");
    if (empty(value.c_str()))
        return Shortened(GetStartStatusKey(wd));
    value = Shortened(std::move(value));
    rtrim(value.data(), value.c_str());
    value.resize(std::strlen(value.c_str()));
    const StatusDef* status = FindStatus(value.c_str());
    // Returns the model's spelling of the key, not the record's: a field "job01x" gives "Job01".
    return Shortened(status != nullptr ? status->GetKey() : std::string(GetStartStatusKey(wd)));
}
