#pragma once
// LinkElement: the session's element-linking object. It holds the session's link table, read when
// it is first needed and kept until the session ends, answers which relationships fit the entity
// types of two elements, and writes relationship rows: the two elements' keys in the
// relationship's key columns, its id, the fields the options name, the position, owner and group,
// after the database's cycle check. The check and the insert of one link hold the link lock of
// the database (jobs/link_check.h), so that no other session or process links in between. Records
// are the caller's; entity types and relationship ids are wide texts. Used on the session's thread
// only.

#include "platform/com/win_types.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ISession;
struct IRecordBuffer;
class LinkTable;
struct RelationshipTypeEntry;

// The options of one link, each "NAME=value". Two names are switches and no fields (any case):
// "__NoRecursiveCheck__" with a value beginning with "1" skips the cycle check, "__DbSync__" with
// a value not beginning with "1" makes the insert queue no data-change notification. An entry
// without a name (beginning with "=") is skipped; one without "=" names a field with an empty
// value.
using LinkOptions = std::vector<std::u16string>;

class LinkElement {
public:
    // Results of Link, LinkById and CreateLink; any other is the insert's failure.
    static constexpr int kLinked = 0;
    static constexpr int kMissing = 1; // no table, record or entity type; or the link exists
    static constexpr int kNoRelationship = 2;
    static constexpr int kSeveralRelationships = 3;
    static constexpr int kSameElement = 4;
    static constexpr int kCycle = 6;
    static constexpr int kCheckFailed = 30;
    static constexpr int kNoRow = -1; // the relationship's folder or a new record was not had

    explicit LinkElement(ISession* session);
    virtual ~LinkElement();
    LinkElement(const LinkElement&) = delete;
    LinkElement& operator=(const LinkElement&) = delete;

    // The link table, read on the first call (empty when it could not be read); never null.
    LinkTable* GetLinkTable();

    // The number of entries that fit the record's entity type as parent and the child type; 0
    // without record or child type, or when the record's entity type cannot be read or is empty.
    int CountRelationships(IRecordBuffer* record, const WCHAR* childType);
    // The relationship id of the index-th of those entries (from 0), owned by the table; null
    // when there is none.
    const WCHAR* GetRelationshipId(IRecordBuffer* record, const WCHAR* childType, int index);
    // The ids of all those entries, each once, separated by single blanks: the ids of entries
    // that fit both types exactly in front (the last found first), the others behind in table
    // order; the first id found starts the list either way. None when no entry fits.
    std::optional<std::u16string> GetRelationshipIds(IRecordBuffer* record, const WCHAR* childType);

    // Links the two records (first as parent type) when exactly one relationship fits: kMissing
    // without a record or its entity type, kNoRelationship, kSeveralRelationships, else
    // CreateLink's result.
    int Link(IRecordBuffer* first, IRecordBuffer* second, const LinkOptions& options);
    // Links through the first fitting entry whose id equals the given one (case ignored):
    // kMissing as above or without an id, kNoRelationship when none has it, else CreateLink's.
    int LinkById(IRecordBuffer* first, IRecordBuffer* second, const WCHAR* id,
                 const LinkOptions& options);
    // Writes one relationship row in the folder named like the entry's table: kLinked (the
    // insert's 0), kMissing for a null record or when the check found the link, kSameElement for
    // two records of equal keys (or both without one), kNoRow, kCycle, kCheckFailed, or the
    // insert's failure. The check gets the keys as they will stand in the row, child first.
    int CreateLink(IRecordBuffer* first, IRecordBuffer* second, const RelationshipTypeEntry& entry,
                   const LinkOptions& options);

    // Writes the current time (ctime form) and an empty line, then the link table's dump. Without
    // a stream to "linkEle.dmp" in the current directory, written as a text file (line feeds as
    // CR LF); a file that cannot be opened is logged (4000) with the system's error text.
    void Dump(std::FILE* stream);

private:
    // The record's entity type; none when it cannot be read or is empty.
    static std::optional<std::u16string> EntityType(IRecordBuffer* record);
    void WriteDump(std::FILE* stream);

    std::unique_ptr<LinkTable> m_linkTable;
    std::vector<std::unique_ptr<LinkTable>> m_unreadLinkTables;
    ISession* m_session;
};
