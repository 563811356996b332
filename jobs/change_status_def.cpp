/*
 * Fills one status transition's condition and command slots in order of arrival, hands them back
 * by index, and works out its display name on demand.
 */
#include "jobs/change_status_def.h"

#include "jobs/status_def.h"

#include <atomic>

namespace {

// Ids are unique within the process: every session's definitions draw from one counter.
std::atomic<std::uint32_t> g_lastId{0};

} // namespace

ChangeStatusDef::ChangeStatusDef(ISession* session, std::string sourceKey, std::string targetKey)
    : m_session(session), m_id(++g_lastId), m_sourceKey(std::move(sourceKey)),
      m_targetKey(std::move(targetKey)) {}

const std::string& ChangeStatusDef::GetDisplayName() const {
    // The first result is kept, so SetNameText must run before this call; a later one leaves the
    // display name unchanged.
    if (!m_displayName)
        m_displayName = m_nameText.empty() ? m_targetKey : ExpandNameText(m_session, m_nameText);
    return *m_displayName;
}

const char* ChangeStatusDef::GetCondition(int i) const {
    // Checked against the filled count: with two conditions stored, index 2 gives null, not an
    // empty string.
    return i >= 0 && i < m_conditionCount ? m_conditions[i].c_str() : nullptr;
}

const char* ChangeStatusDef::GetCommand(int i) const {
    return i >= 0 && i < m_commandCount ? m_commands[i].c_str() : nullptr;
}

bool ChangeStatusDef::AddCondition(std::string condition) {
    return AddToSlots(m_conditions, m_conditionCount, std::move(condition));
}

bool ChangeStatusDef::AddCommand(std::string command) {
    return AddToSlots(m_commands, m_commandCount, std::move(command));
}

bool ChangeStatusDef::AddToSlots(std::array<std::string, kSlots>& slots, int& used,
                                 std::string text) {
    if (used >= kSlots)
        return false;
    // The count doubles as the next index, keeping filled slots contiguous as the getters' range
    // checks require.
    slots[used++] = std::move(text);
    return true;
}
