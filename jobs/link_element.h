#pragma once
// LinkElement: the session's element-linking object; it holds the session's link table, read
// when it is first needed and kept until the session ends. Used on the session's thread only.

#include <memory>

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

private:
    std::unique_ptr<LinkTable> m_linkTable;
    ISession* m_session;
};
