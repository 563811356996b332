#include "jobs/link_table.h"

#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "script/entity_type_fit.h"

#include <string>
#include <string_view>

namespace {

// The lower-case form of a letter of code page 1252 (ASCII, the Latin-1 letters and Š Œ Ž Ÿ);
// every other character stays as it is.
char16_t FoldCase(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    switch (c) {
    case 0x160: // Š
    case 0x152: // Œ
    case 0x17D: // Ž
        return static_cast<char16_t>(c + 1);
    case 0x178: // Ÿ
        return 0xFF;
    }
    return c;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

} // namespace

LinkTable::LinkTable(ISession* session) : m_session(session) {
    if (m_session == nullptr || !m_session->ReadLinkTable(m_entries))
        m_entries = std::make_unique<RelationshipTypeEntry[]>(1);
    LoadOemRelationships();
}

LinkTable::~LinkTable() = default;

int LinkTable::SideDistance(const WCHAR* entryType, const WCHAR* givenType) const {
    if (entryType == nullptr || givenType == nullptr)
        return -1;
    if (EqualNoCase(entryType, givenType))
        return 0;
    // The entry's type is an element type and the given type lies below it.
    const std::string ancestor = platform::com::WideToAnsi(entryType);
    const std::string type = platform::com::WideToAnsi(givenType);
    return EntityTypeFits(m_session, ancestor.c_str(), type.c_str(), false) ? 1 : -1;
}

int LinkTable::MatchDistance(const RelationshipTypeEntry& entry, const WCHAR* parentType,
                             const WCHAR* childType) const {
    const int parent = SideDistance(entry.parentType.get(), parentType);
    if (parent < 0)
        return -1;
    const int child = SideDistance(entry.childType.get(), childType);
    return child < 0 ? -1 : parent + child;
}

int LinkTable::Matches(const RelationshipTypeEntry& entry, const WCHAR* parentType,
                       const WCHAR* childType) const {
    return MatchDistance(entry, parentType, childType) < 0 ? -1 : 0;
}

int LinkTable::CountMatches(const WCHAR* parentType, const WCHAR* childType) const {
    int count = 0;
    for (const RelationshipTypeEntry* entry = m_entries.get(); entry->id; ++entry) {
        if (Matches(*entry, parentType, childType) == 0)
            ++count;
    }
    return count;
}

const RelationshipTypeEntry* LinkTable::FindMatch(const WCHAR* parentType, const WCHAR* childType,
                                                  int index) const {
    for (const RelationshipTypeEntry* entry = m_entries.get(); entry->id; ++entry) {
        if (Matches(*entry, parentType, childType) == 0 && index-- == 0)
            return entry;
    }
    return nullptr;
}

const WCHAR* LinkTable::GetMatchId(const WCHAR* parentType, const WCHAR* childType,
                                   int index) const {
    const RelationshipTypeEntry* entry = FindMatch(parentType, childType, index);
    return entry != nullptr ? entry->id.get() : nullptr;
}
