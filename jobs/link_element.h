#pragma once
// LinkElement: the session's element-linking object; it holds the session's link table, read
// when it is first needed and kept until the session ends. Used on the session's thread only.

#include "platform/com/bstr.h"

#include <memory>

struct IRecordBuffer;
struct ISession;
class LinkTable;

class LinkElement {
public:
    explicit LinkElement(ISession* session);
    virtual ~LinkElement();
    LinkElement(const LinkElement&) = delete;
    LinkElement& operator=(const LinkElement&) = delete;

    // The link table, read on the first call (empty when it could not be read); never null.
    LinkTable* GetLinkTable();

    // The ids of the link-table entries that fit the record's entity type as parent and the
    // child type, each once, separated by single blanks: an id of an exact fit goes to the front,
    // any other to the end, in the table's order. A new BSTR (SysFreeString); null when none fits,
    // or without record, child type or the record's entity type.
    BSTR GetRelationshipIds(IRecordBuffer* record, const WCHAR* childType);

private:
    std::unique_ptr<LinkTable> m_linkTable;
    ISession* m_session;
};
