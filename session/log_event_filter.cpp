// The log-event filter: the built-in events, the name and id maps, the configuration rules of
// "LogEvents" and the write depth.
#include "session/log_event_filter.h"

#include "base/number_text.h"
#include "interfaces/configuration_interfaces.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "session/vantrel_user.h"

#include <cctype>
#include <utility>

namespace {

// The constructor enters each row as enabled. The names are in upper case because Load upper-cases
// a configured name before the exact lookup.
constexpr std::pair<int, const char*> kBuiltInEvents[] = {
    {CLogEventFilter::kLogin, "VTL_LOGIN"},
    {CLogEventFilter::kLogout, "VTL_LOGOUT"},
    {CLogEventFilter::kFileOpen, "VTL_F_OPEN"},
    {CLogEventFilter::kFileDownload, "VTL_F_DOWNLOAD"},
    {CLogEventFilter::kFileSaveAs, "VTL_F_SAVEAS"},
    {CLogEventFilter::kFileDelete, "VTL_F_DELETE"},
    {CLogEventFilter::kDbInsert, "VTL_DB_INSERT"},
    {CLogEventFilter::kDbUpdate, "VTL_DB_UPDATE"},
    {CLogEventFilter::kDbDelete, "VTL_DB_DELETE"},
    {CLogEventFilter::kExport, "VTL_EXPORT"},
    {CLogEventFilter::kImport, "VTL_IMPORT"},
    {CLogEventFilter::kExportFile, "VTL_EXPORT_FILE"},
    {CLogEventFilter::kImportFile, "VTL_IMPORT_FILE"},
    {CLogEventFilter::kChangeStatus, "VTL_CHANGESTATUS"},
};

// An empty text counts as blank, since the loop finds nothing to object to.
bool IsBlank(const std::string& text) {
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Both texts must end together: "tru" against "true" stops at i = 3 with 'e' left over, so it is
// not equal.
bool EqualsIgnoringCase(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; i < text.size() && word[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return i == text.size() && word[i] == '\0';
}

bool StartsWithDigit(const std::string& text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

CLogEventFilter::CLogEventFilter() {
    for (const auto& [id, name] : kBuiltInEvents)
        AddEvent(id, name, true);
}

// Name lookup and state lookup use separate maps, so all three are written together. Entering an
// id again under another name leaves the earlier name pointing to it.
int CLogEventFilter::AddEvent(int id, const std::string& name, bool enabled) {
    m_nameToId[name] = id;
    m_idToEnabled[id] = enabled;
    m_idToName[id] = name;
    return id;
}

// 0 means "not found", so no event may use it as its id.
int CLogEventFilter::FindEventId(const std::string& name) const {
    const auto found = m_nameToId.find(name);
    return found == m_nameToId.end() ? 0 : found->second;
}

int CLogEventFilter::GetOrAddEventId(const std::string& name) {
    const int id = FindEventId(name);
    if (id != 0)
        return id;
    // The counter is raised before use, so the first new name gets 2001. An id passed straight to
    // AddEvent does not move it.
    return AddEvent(++m_lastId, name, m_defaultEnabled);
}

bool CLogEventFilter::SetEnabled(const std::string& name, bool enabled) {
    // A new name is entered with the default state first; this assignment then replaces it.
    m_idToEnabled[GetOrAddEventId(name)] = enabled;
    return true;
}

bool CLogEventFilter::IsEnabled(int id) const {
    const auto found = m_idToEnabled.find(id);
    return found != m_idToEnabled.end() && found->second;
}

std::string CLogEventFilter::GetEventName(int id) const {
    const auto found = m_idToName.find(id);
    return found == m_idToName.end() ? "unknown" : found->second;
}

// Only a number not above 0 or the exact word turns the default off: " 0" disables, while "", "-1"
// and "false " (blank at the end) leave it enabled.
bool CLogEventFilter::ParseDefaultValue(const std::string& value) {
    std::size_t start = 0;
    while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start])))
        ++start;
    const std::string text = value.substr(start);
    if (StartsWithDigit(text))
        return bounded_atoi(text.c_str()) > 0;
    return !EqualsIgnoringCase(text, "false");
}

// Leading white space is not skipped here, so " 1" is neither a digit nor "true" and disables the
// event.
bool CLogEventFilter::ParseEventValue(const std::string& value) {
    if (StartsWithDigit(value))
        return bounded_atoi(value.c_str()) > 0;
    return EqualsIgnoringCase(value, "true");
}

void CLogEventFilter::Load(CVANTRELUser& session) {
    const CComPtr<IConfigurationComponent> component = session.GetConfigComponent("LogEvents");
    if (component == nullptr)
        return;
    // The iterator is fetched before any state changes, so an early return leaves the earlier
    // settings whole.
    CComPtr<IConfigurationAttributeIterator> iterator;
    if (FAILED(component->GetAttributeIterator(VARIANT_TRUE, &iterator)) || iterator == nullptr)
        return;

    m_defaultEnabled = true;
    CComBSTR defaultName("Default");
    CComBSTR defaultValue;
    if (SUCCEEDED(component->GetAttribute(defaultName, VARIANT_TRUE, &defaultValue)))
        m_defaultEnabled = ParseDefaultValue(defaultValue.ToAnsi());
    // This must run before the attributes are read, or it would wipe out the states they set.
    for (auto& [id, enabled] : m_idToEnabled)
        enabled = m_defaultEnabled;

    iterator->Reset();
    // The first attribute is read before Next is called. A continue jumps to the loop condition,
    // so a skipped attribute still advances the iterator.
    do {
        CComBSTR name;
        CComBSTR value;
        if (FAILED(iterator->get_Name(&name)) || FAILED(iterator->get_value(&value)))
            continue;
        const std::string nameText = name.ToAnsi();
        const std::string valueText = value.ToAnsi();
        // "Default" has been applied above; without this test it would be added as an event named
        // "DEFAULT".
        if (IsBlank(nameText) || IsBlank(valueText) || EqualsIgnoringCase(nameText, "Default"))
            continue;
        // "vtl_login" with "0" disables VTL_LOGIN; an unknown name becomes a new event.
        SetEnabled(UpperCase(nameText), ParseEventValue(valueText));
    } while (SUCCEEDED(iterator->Next()));
}

// A caller that gets false must not call LeaveWrite, since that would end the outer write.
bool CLogEventFilter::TryEnterWrite() {
    if (m_writeDepth != 0)
        return false;
    m_writeDepth = 1;
    return true;
}

// The test keeps an unmatched call from making the depth negative, which TryEnterWrite would take
// for a write in progress.
void CLogEventFilter::LeaveWrite() {
    if (m_writeDepth > 0)
        --m_writeDepth;
}
