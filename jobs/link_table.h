#pragma once
// LinkTable: the session's relationship definitions read from RELATIONSHIP_TYPE (through the
// session's temporary default connection), in the table's order, followed by the relationship
// rules of the OEM extension module; looked up by the entity types of the two elements to link.
// A type fits an entry's type when it equals it (case ignored) or derives from it in the
// session's entity-type hierarchy (equal types only without an object model). Owns its entries;
// used on the session's thread only.

#include "database/relationship_types.h"
#include "interfaces/relationship_types.h"

#include <cstdio>

struct ISession;

class LinkTable : public IRelationshipTypes {
public:
    // Reads the relationship types; a table that cannot be read (no connection, or a failure
    // part-way) leaves no entry of it, so that none of its relationships fits, and is logged
    // (3330). The OEM rules follow in either case.
    explicit LinkTable(ISession* session);
    // False when RELATIONSHIP_TYPE could not be read: the table then relates only by the OEM
    // rules, and is no answer to keep.
    bool IsRead() const { return m_read; }
    virtual ~LinkTable();
    LinkTable(const LinkTable&) = delete;
    LinkTable& operator=(const LinkTable&) = delete;

    // 0 when the entry fits both entity types, -1 when not.
    int Matches(const RelationshipTypeEntry& entry, const WCHAR* parentType,
                const WCHAR* childType) const;
    // 0 when both types equal the entry's, 1 or 2 when one or both fit only by derivation, -1
    // when the entry does not fit.
    int MatchDistance(const RelationshipTypeEntry& entry, const WCHAR* parentType,
                      const WCHAR* childType) const;
    // The number of entries that fit the two entity types.
    int CountMatches(const WCHAR* parentType, const WCHAR* childType) const override;
    // The index-th fitting entry (from 0) in the table's order; null when there is none.
    const RelationshipTypeEntry* FindMatch(const WCHAR* parentType, const WCHAR* childType,
                                           int index) const override;
    // The relationship id of FindMatch's entry (owned by the table); null when there is none.
    const WCHAR* GetMatchId(const WCHAR* parentType, const WCHAR* childType, int index) const;
    // Writes one line per entry, numbered from 1: number, relationship id, parent type and its
    // length, child type and its length, the key columns of the first ("P") and the second
    // ("C") element and the table, the texts in the ANSI code page. Nothing without a stream or
    // for an empty table.
    void Dump(std::FILE* stream) const;

private:
    // Appends the relationship rules of the OEM extension module (jobs/link_table_oem.cpp). The
    // first link table of the process reads them from its session's role, once, into a list
    // shared by the process; every link table appends that list: in XREF_ELEMENT with the default
    // key columns, reversed as well when the two types differ, at most 20 entries in all (a rule
    // beyond is logged once with code 1 and left out, with the rules after it).
    void LoadOemRelationships();
    // 0 equal, 1 derived, -1 no fit, for one side.
    int SideDistance(const WCHAR* entryType, const WCHAR* givenType) const;

    ISession* m_session;
    RelationshipTypeArray m_entries; // never null: at least the terminator
    bool m_read = true;
};
