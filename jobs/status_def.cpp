/*
 * Holds the parts of a status that need more than a field access: key matching, the icon fallback
 * and the display name, which is expanded once and cached. The two free functions work on plain
 * texts and keep no state.
 */
#include "jobs/status_def.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"

#include <strings.h>

StatusDef::StatusDef(ISession* session, std::string key)
    : m_session(session), m_key(std::move(key)) {}

bool StatusDef::Matches(const char* key) const {
    if (empty(key) || m_key.empty())
        return false;
    // Only the length of this status's key is compared, so "00001-A" matches "00001" but "0000"
    // does not.
    return strncasecmp(key, m_key.c_str(), m_key.size()) == 0;
}

const std::string& StatusDef::GetDisplayName() const {
    // A name text set after this first call no longer changes the display name.
    if (!m_displayName)
        m_displayName = ExpandNameText(m_session, m_nameText);
    return *m_displayName;
}

const char* StatusDef::GetIcon() const {
    return empty(m_icon.c_str()) ? kDefaultIcon : m_icon.c_str();
}

std::string ExpandNameText(ISession* session, const std::string& nameText) {
    if (session == nullptr)
        return nameText;
    char* expanded = session->ExpandUtexTexts(nameText.c_str());
    std::string text = expanded != nullptr ? expanded : "";
    mem_free(expanded);
    return text.empty() ? nameText : text;
}

std::string CommandFunctionName(const std::string& command) {
    std::string text = command;
    char* cursor = skipspace(text.data());
    const char* word = getnextarg(&cursor);
    return word != nullptr ? word : "";
}
