/*
 * Keeps pointers to transitions of the status model in one array and walks them with one index.
 * Select or All fills the array, and First, Next, Seek and SeekById move the index. The
 * single-entry getters and ExecuteCurrent go through current(), which turns an index past the end
 * into null, so there they answer null, false, 0 or -1. The two text builders run over the whole
 * array and leave the index alone.
 */
#include "jobs/change_status_def_list.h"

#include "base/text_scan.h"
#include "jobs/execute_change_status.h"
#include "jobs/status_config.h"

ChangeStatusDefList::ChangeStatusDefList(StatusConfig& config) : m_config(config) {}

ChangeStatusDefList::ChangeStatusDefList(VTL_DB_WD* context, StatusConfig& config,
                                         const char* sourceKey)
    : ChangeStatusDefList(config) {
    Select(context, sourceKey);
}

std::unique_ptr<ChangeStatusDefList> ChangeStatusDefList::All(StatusConfig& config) {
    std::unique_ptr<ChangeStatusDefList> list(new ChangeStatusDefList(config));
    list->m_sourceKey = "xx_dummy_xx";
    list->m_entries.resize(static_cast<std::size_t>(config.CountChanges()));
    config.CopyChanges(list->m_entries.data(), config.CountChanges());
    return list;
}

int ChangeStatusDefList::Select(VTL_DB_WD* context, const char* sourceKey) {
    if (sourceKey == nullptr)
        return -2;
    m_sourceKey = sourceKey;
    // The array is opened to full capacity so the model can write straight into it, then cut to
    // the count it returns: with 3 matches the size goes to 128, then 3.
    m_entries.resize(kCapacity);
    m_entries.resize(static_cast<std::size_t>(
        m_config.SelectChanges(context, sourceKey, m_entries.data(), kCapacity)));
    m_cursor = 0;
    return m_entries.empty() ? -1 : 0;
}

int ChangeStatusDefList::First() {
    m_cursor = 0;
    return m_entries.empty() ? -1 : 0;
}

int ChangeStatusDefList::Next() {
    // The index stops at the size, so further calls keep answering -1: with 2 entries, the calls
    // after First give 1, -1, -1.
    if (m_cursor < m_entries.size())
        ++m_cursor;
    return m_cursor < m_entries.size() ? static_cast<int>(m_cursor) : -1;
}

int ChangeStatusDefList::Seek(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_entries.size())
        m_cursor = static_cast<std::size_t>(index);
    return m_cursor < m_entries.size() ? static_cast<int>(m_cursor) : -1;
}

const ChangeStatusDef* ChangeStatusDefList::current() const {
    return m_cursor < m_entries.size() ? m_entries[m_cursor] : nullptr;
}

std::optional<std::string> ChangeStatusDefList::GetTargetKeysText() const {
    std::string text;
    for (const ChangeStatusDef* entry : m_entries) {
        // Entries with an empty target key are skipped; each key kept is quoted and followed by a
        // space, the last one too.
        if (!empty(entry->GetTargetKey().c_str()))
            text += '"' + entry->GetTargetKey() + "\" ";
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
        // 0 passes every entry, 1 forward, -1 backward, 2 imports; any other filter passes none
        // and gives an empty text, while nullopt is kept for an empty list.
        const bool passes = filter == 0 || (filter == 1 && !entry->IsBackward()) ||
                            (filter == -1 && entry->IsBackward()) ||
                            (filter == 2 && entry->IsImport());
        if (passes)
            text += std::to_string(entry->GetId()) + ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

int ChangeStatusDefList::SeekById(std::uint32_t id) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // The first match wins, and without one the cursor stays where it was.
        if (m_entries[i]->GetId() == id) {
            m_cursor = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* ChangeStatusDefList::GetTargetKey() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr ? entry->GetTargetKey().c_str() : nullptr;
}

const char* ChangeStatusDefList::GetName() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr ? entry->GetDisplayName().c_str() : nullptr;
}

bool ChangeStatusDefList::IsBackward() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr && entry->IsBackward();
}

bool ChangeStatusDefList::IsImport() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr && entry->IsImport();
}

std::uint32_t ChangeStatusDefList::GetId() const {
    const ChangeStatusDef* entry = current();
    return entry != nullptr ? entry->GetId() : 0;
}

int ChangeStatusDefList::ExecuteCurrent(VTL_DB_WD* context) {
    const ChangeStatusDef* entry = current();
    if (entry == nullptr)
        return -1;
    Execute_ChangeStatus change(m_config, context, entry);
    return change.Execute();
}
