// The reader of the status configuration: each own child of the "Status" component is a status,
// each own child of a status one of its transitions; their own attributes fill them.
#include "base/text_scan.h"
#include "jobs/status_attributes.h"
#include "jobs/status_config.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "types/component_text.h"

namespace {

// The key a component gives: its attribute "Status" (super components included), else its own
// name when it has no such attribute.
std::string ComponentKey(IConfigurationComponent* component) {
    CComBSTR value;
    if (SUCCEEDED(component->GetAttribute(CComBSTR(u"Status"), VARIANT_FALSE, &value)))
        return platform::com::BstrToAnsi(value);
    std::string name;
    ReadComponentName(component, name);
    return name;
}

// Hands each own attribute of the component, in the iterator's order, to the reader.
template <class Reader> void ReadOwnAttributes(IConfigurationComponent* component, Reader read) {
    CComPtr<IConfigurationAttributeIterator> attributes;
    if (FAILED(component->GetAttributeIterator(VARIANT_TRUE, &attributes)) || !attributes)
        return;
    std::string name;
    std::string value;
    while (ReadIteratorAttribute(attributes, name, value)) {
        read(name.c_str(), value.c_str());
        if (FAILED(attributes->Next()))
            break;
    }
}

// Calls visit for each own child component, in the iterator's order; false when the children
// cannot be walked.
template <class Visit> bool ForEachOwnChild(IConfigurationComponent* component, Visit visit) {
    CComPtr<IConfigurationComponentIterator> children;
    if (FAILED(component->GetComponentIterator(VARIANT_TRUE, &children)) || !children)
        return false;
    for (;;) {
        CComPtr<IConfigurationComponent> child;
        if (FAILED(children->get_Component(&child)) || !child)
            break;
        visit(child.p);
        if (FAILED(children->Next()))
            break;
    }
    return true;
}

} // namespace

bool StatusConfig::Load(IConfigurationComponent* statusComponent) {
    if (statusComponent == nullptr)
        return false;
    // First pass: the number of statuses and of the transitions below them, for the arrays.
    std::size_t statuses = 0;
    std::size_t changes = 0;
    const bool walked = ForEachOwnChild(statusComponent, [&](IConfigurationComponent* status) {
        ++statuses;
        LONG count = 0;
        if (SUCCEEDED(status->GetComponentCount(VARIANT_FALSE, &count)) && count > 0)
            changes += static_cast<std::size_t>(count);
    });
    if (!walked || statuses == 0)
        return false;
    m_statuses.reserve(m_statuses.size() + statuses + 5);
    m_changes.reserve(m_changes.size() + changes);
    ForEachOwnChild(statusComponent,
                    [&](IConfigurationComponent* status) { ReadStatusComponent(status); });
    AddJobStatuses();
    return true;
}

void StatusConfig::ReadStatusComponent(IConfigurationComponent* component) {
    const std::string key = ComponentKey(component);
    if (empty(key.c_str()))
        return;
    StatusDef& status = AddStatus(std::make_unique<StatusDef>(m_session, key));
    ReadOwnAttributes(component, [&](const char* name, const char* value) {
        ReadStatusAttribute(status, name, value);
    });
    ForEachOwnChild(component, [&](IConfigurationComponent* child) {
        const std::string target = ComponentKey(child);
        if (empty(target.c_str()))
            return;
        ChangeStatusDef& change =
            AddChange(std::make_unique<ChangeStatusDef>(m_session, key, target));
        ReadOwnAttributes(child, [&](const char* name, const char* value) {
            ReadChangeStatusAttribute(change, name, value);
        });
    });
}
