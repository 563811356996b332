/*
 * Holds relationship definitions in an array ended by an entry without an id, and answers which of
 * them fit a pair of entity types. The constructor fills the array from the session, or with the
 * terminator alone when that fails, and then has the OEM rules appended. Each lookup walks the
 * array from the start and decides through Matches, so counts and indexes agree with each other.
 * SideDistance judges one side, and MatchDistance combines both.
 */
#include "jobs/link_table.h"

#include "base/error_log.h"
#include "interfaces/session.h"
#include "jobs/wide_text_case.h"
#include "platform/com/code_page.h"
#include "script/entity_type_fit.h"

#include <string>

LinkTable::LinkTable(ISession* session) : m_session(session) {
    if (m_session == nullptr || !m_session->ReadLinkTable(m_entries)) {
        // Without this line every link would only answer that no relationship fits.
        errplog(3330, "LinkTable: RELATIONSHIP_TYPE cannot be read, no relationship of it fits");
        // The array is replaced as a whole, which also drops entries of a read that broke off. The
        // one new entry is value-initialised, so its null id ends every walk at once.
        m_entries = std::make_unique<RelationshipTypeEntry[]>(1);
        m_read = false;
    }
    // Must come after the branch above, as it appends to m_entries and needs at least the
    // terminator there.
    LoadOemRelationships();
}

LinkTable::~LinkTable() = default;

int LinkTable::SideDistance(const WCHAR* entryType, const WCHAR* givenType) const {
    if (entryType == nullptr || givenType == nullptr)
        return -1;
    // Equality is tested first, so equal types fit without asking the hierarchy.
    if (jobs::EqualNoCase(entryType, givenType))
        return 0;
    // The entry's type is an element type and the given type lies below it.
    const std::string ancestor = platform::com::WideToAnsi(entryType);
    const std::string type = platform::com::WideToAnsi(givenType);
    // The fit has a direction: an entry for a base type accepts a type derived from it, but an
    // entry for the derived type does not accept the base. The number of levels between them does
    // not matter, the result is 1.
    return EntityTypeFits(m_session, ancestor.c_str(), type.c_str(), false) ? 1 : -1;
}

int LinkTable::MatchDistance(const RelationshipTypeEntry& entry, const WCHAR* parentType,
                             const WCHAR* childType) const {
    const int parent = SideDistance(entry.parentType.get(), parentType);
    if (parent < 0)
        return -1;
    const int child = SideDistance(entry.childType.get(), childType);
    // An unfit side must be caught before adding: a parent at 1 and a child at -1 would sum to 0
    // and look like an exact match. An equal parent with a derived child gives 0 + 1 = 1.
    return child < 0 ? -1 : parent + child;
}

int LinkTable::Matches(const RelationshipTypeEntry& entry, const WCHAR* parentType,
                       const WCHAR* childType) const {
    // Distances 0, 1 and 2 all become 0, so callers must compare with 0 and not use the result as
    // a truth value.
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
        // The index is counted down only on a fitting entry, thanks to the order of the two
        // conditions. With index 1 the first fit lowers it to 0 and the second is returned; a
        // negative index finds nothing.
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

void LinkTable::Dump(std::FILE* stream) const {
    if (stream == nullptr)
        return;
    // A missing text is printed as an empty one. Each converted string is a temporary that lasts
    // until its own fprintf has finished.
    const auto text = [](const std::unique_ptr<WCHAR[]>& wide) {
        return platform::com::WideToAnsi(wide ? wide.get() : u"");
    };
    int number = 0;
    for (const RelationshipTypeEntry* entry = m_entries.get(); entry->id; ++entry) {
        std::fprintf(stream, "\t%3d", ++number);
        // The padding lies inside the quotes, so blanks at the end of a printed id or type need
        // not belong to it.
        std::fprintf(stream, "\t\"%-25s\" <- ", text(entry->id).c_str());
        std::fprintf(stream, "\t\"%-20s\"", text(entry->parentType).c_str());
        std::fprintf(stream, "(%d) + ", entry->parentTypeLength);
        std::fprintf(stream, "\t\"%-20s\"", text(entry->childType).c_str());
        std::fprintf(stream, "(%d)", entry->childTypeLength);
        std::fprintf(stream, "\tP\"%s\"", text(entry->parentColumn).c_str());
        std::fprintf(stream, "\tC\"%s\"", text(entry->childColumn).c_str());
        std::fprintf(stream, "\tT\"%s\"\n", text(entry->table).c_str());
    }
}
