#include "jobs/link_element.h"

#include "jobs/link_table.h"

LinkElement::LinkElement(ISession* session) : m_session(session) {}

LinkElement::~LinkElement() = default;

LinkTable* LinkElement::GetLinkTable() {
    // Read once per session: relationship types added later in the session are not seen.
    if (!m_linkTable)
        m_linkTable = std::make_unique<LinkTable>(m_session);
    return m_linkTable.get();
}
