// Creation and removal of children and attributes, the path work that keeps a layer's own data
// connected up to the root, and the deletion of components left without data.
#include "configuration/config_component.h"

#include "base/crit_sec_guard.h"
#include "configuration/configuration.h"
#include "configuration/configuration_texts.h"

namespace {

// Removes every own layer of the element, each removal reported to the change set.
template <class T> void RemoveAllLayers(CConfigElement<T>& element) {
    // Searching again from the same layer works because its data is gone by then: with own data in
    // layers 0 and 2, the first search gives 0, the search repeated from 0 gives 2, and a negative
    // result ends the loop.
    for (int layer = element.NextOwnLayer(0); layer >= 0; layer = element.NextOwnLayer(layer))
        element.RemoveLayer(layer);
}

} // namespace

CConfigComponent* CConfigComponent::CreateChild(const std::string& name, bool overwrite,
                                                int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    if (!Configuration::IsValidName(name))
        return nullptr;
    CConfigComponent* child = CreateChildInternal(name, 0, overwrite, layer);
    // The child's own data has to hang below own data in the same layer, so this component and its
    // parents get theirs too. CreateChildInternal leaves this step to its callers.
    if (child)
        EnsurePathToRoot(layer);
    return child;
}

// Finds or makes the entry for the lower-cased name, then stores the layer's data in it. A child
// that exists through another layer is reused and keeps its first spelling: asking for "PORT"
// where "Port" exists returns the component named "Port".
CConfigComponent* CConfigComponent::CreateChildInternal(const std::string& name, double key,
                                                        bool overwrite, int layer) {
    const auto [position, inserted] = m_children.try_emplace(Lower(name));
    // The map entry comes first because the new component is given its own map position; an empty
    // pointer marks an entry added by this call.
    const bool created = !position->second;
    if (created)
        position->second = std::make_unique<CConfigComponent>(GetConfiguration(), GetLayerCount(),
                                                              this, position, name);
    LayerDataBase data;
    data.m_QELKEY = key;
    if (!position->second->SetLayerData(layer, data, overwrite)) {
        // A refused new child must not stay in the map without data, while one that existed before
        // is left as it was.
        if (created)
            m_children.erase(position);
        return nullptr;
    }
    return position->second.get();
}

CConfigAttribute* CConfigComponent::CreateAttribute(const std::string& name,
                                                    const std::string& value, bool overwrite,
                                                    int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    if (!Configuration::IsValidName(name) || !Configuration::IsValidValue(value))
        return nullptr;
    CConfigAttribute* attribute = CreateAttributeInternal(name, value, 0, overwrite, layer);
    if (attribute)
        EnsurePathToRoot(layer);
    return attribute;
}

// Works like CreateChildInternal, with the value stored beside the key. Name and value are not
// checked here and the path to the root is not completed; CreateAttribute does both.
CConfigAttribute* CConfigComponent::CreateAttributeInternal(const std::string& name,
                                                            const std::string& value, double key,
                                                            bool overwrite, int layer) {
    // These two have members of their own and must not also appear in m_attributes.
    if (name == configuration::kSuperAttributeName || name == configuration::kAbstractAttributeName)
        return nullptr;
    const auto [position, inserted] = m_attributes.try_emplace(Lower(name));
    const bool created = !position->second;
    if (created)
        position->second = std::make_unique<CConfigAttribute>(GetConfiguration(), GetLayerCount(),
                                                              this, position, name);
    AttributeLayerData data;
    data.m_QELKEY = key;
    data.m_value = value;
    if (!position->second->SetLayerData(layer, data, overwrite)) {
        if (created)
            m_attributes.erase(position);
        return nullptr;
    }
    return position->second.get();
}

bool CConfigComponent::SetAttributeValue(const std::string& name, const std::string& value,
                                         int layer) {
    return CreateAttribute(name, value, true, layer) != nullptr;
}

bool CConfigComponent::RemoveAttribute(const std::string& name, int layer,
                                       CConfigAttribute** remaining) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    const auto position = m_attributes.find(Lower(name));
    if (position == m_attributes.end() || !position->second->RemoveLayer(layer))
        return false;
    if (position->second->IsEmpty())
        m_attributes.erase(position);
    // The attribute may have been the last thing this component held in the layer. Pruning leaves
    // every component its last layer, so this object survives and the lookup below can still run
    // on it; that lookup may find a more general layer's attribute or one from a super.
    PruneEmptyPath(layer);
    if (remaining)
        *remaining = FindAttribute(name, false, false, layer);
    return true;
}

bool CConfigComponent::RemoveChild(const std::string& name, int layer,
                                   CConfigComponent** remaining) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    const auto position = m_children.find(Lower(name));
    if (position == m_children.end() || !position->second->RemoveLayerRecursive(layer))
        return false;
    DeleteChildIfEmpty(position);
    PruneEmptyPath(layer);
    if (remaining)
        *remaining = FindChildComponent(name, false, false, layer);
    return true;
}

// False, with nothing touched, when the component has no own data in the layer; the walk relies on
// nothing below it having any there either. The own data goes first so that the pruning started by
// ClearAbstract and ClearSuper no longer counts this component as content of its parent.
bool CConfigComponent::RemoveLayerRecursive(int layer) {
    if (!RemoveLayer(layer))
        return false;
    ClearAbstract(layer);
    ClearSuper(layer);
    // Components that link to this one in the layer lose the link with it.
    const std::vector<CConfigComponent*> subs = m_superAttribute.GetSubComponentList();
    // The list is not kept per layer, so each link is compared in this layer and links made in
    // other layers stay. It is walked as a copy because clearing a link can change the original.
    for (CConfigComponent* sub : subs)
        if (sub->GetSuper(true, layer) == this)
            sub->ClearSuper(layer);
    for (auto at = m_attributes.begin(); at != m_attributes.end();) {
        at->second->RemoveLayer(layer);
        at = at->second->IsEmpty() ? m_attributes.erase(at) : std::next(at);
    }
    for (auto at = m_children.begin(); at != m_children.end();) {
        // The iterator moves on first, because DeleteChildIfEmpty may erase the entry it has just
        // left. A child with data in another layer stays in the map.
        const auto child = at++;
        child->second->RemoveLayerRecursive(layer);
        DeleteChildIfEmpty(child);
    }
    return true;
}

// Climbs only to the first component with own data in the layer, relying on everything above that
// having some already. For /A/B with own data at the root alone, a call on B fills B and A and
// stops at the root.
void CConfigComponent::EnsurePathToRoot(int layer) {
    if (layer < 0 || layer > GetLastLayer())
        return;
    for (CConfigComponent* at = this; at && !at->HasOwnData(layer); at = at->m_parent)
        at->SetLayerData(layer, LayerDataBase{}, false);
}

// Looking at direct children is enough, because own data further down implies own data in the
// child on the way to it. The component's own layer entry does not count as content.
bool CConfigComponent::HasOwnContent(int layer) const {
    if (m_abstractAttribute.HasOwnData(layer) || m_superAttribute.HasOwnData(layer))
        return true;
    for (const auto& entry : m_children)
        if (entry.second->HasOwnData(layer))
            return true;
    for (const auto& entry : m_attributes)
        if (entry.second->HasOwnData(layer))
            return true;
    return false;
}

// The upward order matters, since emptying a component can leave its parent without content. The
// count test spares a component's last layer, so pruning never makes one ready for deletion. If A
// and its only child B both have layers 0 and 1 and nothing else is in layer 0, a call on B drops
// layer 0 from B, then from A.
void CConfigComponent::PruneEmptyPath(int layer) {
    for (CConfigComponent* at = this; at; at = at->m_parent)
        if (at->HasOwnData(layer) && at->GetOwnDataCount() > 1 && !at->HasOwnContent(layer))
            at->RemoveLayer(layer);
}

void CConfigComponent::DeleteChildIfEmpty(ChildMap::iterator position) {
    if (!position->second->IsEmpty())
        return;
    // What is left below it can no longer be seen in any layer; every element of the subtree
    // gives up its data (the change set drops its pending writes and deletes its rows) and every
    // link to or from the subtree is undone before anything is freed.
    std::vector<CConfigComponent*> subtree{position->second.get()};
    // An index stays usable while push_back grows the vector; iterators into it would not.
    for (std::size_t at = 0; at < subtree.size(); ++at)
        for (const auto& entry : subtree[at]->m_children)
            subtree.push_back(entry.second.get());
    // Links can run between two members of the subtree, so all are released while all still exist.
    // The erase then frees them together through their owning pointers.
    for (CConfigComponent* component : subtree)
        component->ReleaseForDeletion();
    m_children.erase(position);
}

void CConfigComponent::ReleaseForDeletion() {
    const std::vector<CConfigComponent*> subs = m_superAttribute.GetSubComponentList();
    for (CConfigComponent* sub : subs) {
        CSuperAttribute& link = sub->m_superAttribute;
        // The search goes on from layer + 1 because a layer linking to some other super keeps its
        // data and would otherwise be found again without end. With layer 0 linking here and layer
        // 1 elsewhere, 0 is removed and 1 stays.
        for (int layer = link.NextOwnLayer(0); layer >= 0; layer = link.NextOwnLayer(layer + 1))
            if (link.FindLayerData(layer, true)->m_superComponent == this)
                link.RemoveLayer(layer);
    }
    RemoveAllLayers(m_superAttribute);
    RemoveAllLayers(m_abstractAttribute);
    for (const auto& entry : m_attributes)
        RemoveAllLayers(*entry.second);
    RemoveAllLayers(*this);
}
