#include "jobs/link_table.h"

#include "session/vantrel_user.h"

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

// Whether an element of the given entity type may stand at an end of the entry defined for the
// entry's type. The entity types match when they are equal without regard to case; types derived
// from the entry's type fit as well once the entity-type hierarchy can be asked.
bool TypeFits(const WCHAR* entryType, const WCHAR* givenType) {
    return entryType && givenType && EqualNoCase(entryType, givenType);
}

} // namespace

LinkTable::LinkTable(CVANTRELUser* session) : m_session(session) {
    if (m_session == nullptr || !m_session->ReadLinkTable(m_entries))
        m_entries = std::make_unique<RelationshipTypeEntry[]>(1);
}

LinkTable::~LinkTable() = default;

int LinkTable::Matches(const RelationshipTypeEntry& entry, const WCHAR* parentType,
                       const WCHAR* childType) const {
    return TypeFits(entry.parentType.get(), parentType) &&
                   TypeFits(entry.childType.get(), childType)
               ? 0
               : -1;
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
