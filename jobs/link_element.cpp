#include "jobs/link_element.h"

#include "jobs/link_table.h"

#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_bstr.h"

#include <string>
#include <string_view>

namespace {

// Whether the blank-separated list holds the id as one of its items (an id that merely ends
// another one does not count).
bool ListHolds(std::u16string_view list, std::u16string_view id) {
    for (size_t at = list.find(id); at != std::u16string_view::npos; at = list.find(id, at + 1)) {
        const size_t end = at + id.size();
        if ((at == 0 || list[at - 1] == u' ') && (end == list.size() || list[end] == u' '))
            return true;
    }
    return false;
}

} // namespace

LinkElement::LinkElement(ISession* session) : m_session(session) {}

LinkElement::~LinkElement() = default;

LinkTable* LinkElement::GetLinkTable() {
    // Read once per session: relationship types added later in the session are not seen.
    if (!m_linkTable)
        m_linkTable = std::make_unique<LinkTable>(m_session);
    return m_linkTable.get();
}

BSTR LinkElement::GetRelationshipIds(IRecordBuffer* record, const WCHAR* childType) {
    if (record == nullptr || childType == nullptr || *childType == u'\0')
        return nullptr;
    CComBSTR parentType;
    if (FAILED(record->get_EntityType(&parentType)) || parentType.Length() == 0)
        return nullptr;
    LinkTable* table = GetLinkTable();
    std::u16string ids;
    for (int index = 0;; ++index) {
        const RelationshipTypeEntry* entry = table->FindMatch(parentType, childType, index);
        if (entry == nullptr)
            break;
        const int distance = table->MatchDistance(*entry, parentType, childType);
        const std::u16string_view id(entry->id.get());
        if (distance < 0 || id.empty())
            continue;
        if (ids.empty())
            ids = id;
        else if (ListHolds(ids, id))
            continue;
        else if (distance == 0)
            ids = std::u16string(id) + u" " + ids;
        else
            ids += u" " + std::u16string(id);
    }
    return ids.empty() ? nullptr : SysAllocStringLen(ids.data(), static_cast<UINT>(ids.size()));
}
