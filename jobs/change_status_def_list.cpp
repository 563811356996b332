#include "jobs/change_status_def_list.h"

#include "base/text_scan.h"

#include <utility>

ChangeStatusDefList::ChangeStatusDefList(std::vector<const ChangeStatusDef*> entries)
    : m_entries(std::move(entries)) {}

const ChangeStatusDef* ChangeStatusDefList::current() const {
    return m_cursor < m_entries.size() ? m_entries[m_cursor] : nullptr;
}

std::optional<std::string> ChangeStatusDefList::GetTargetKeysText() const {
    std::string text;
    for (const ChangeStatusDef* entry : m_entries) {
        if (!empty(entry->targetKey.c_str()))
            text += '"' + entry->targetKey + "\" ";
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> ChangeStatusDefList::GetIdsText(int filter) const {
    if (m_entries.empty())
        return std::nullopt;
    std::string text;
    for (const ChangeStatusDef* entry : m_entries) {
        const bool passes = filter == 0 || (filter == 1 && !entry->Backward) ||
                            (filter == -1 && entry->Backward) || (filter == 2 && entry->Import);
        if (passes)
            text += std::to_string(entry->id) + ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

int ChangeStatusDefList::SeekById(std::uint32_t id) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->id == id) {
            m_cursor = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* ChangeStatusDefList::GetTargetKey() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr ? entry->targetKey.c_str() : nullptr;
}

const char* ChangeStatusDefList::GetName() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr ? entry->displayName.c_str() : nullptr;
}

bool ChangeStatusDefList::IsBackward() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr && entry->Backward;
}

bool ChangeStatusDefList::IsImport() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr && entry->Import;
}
