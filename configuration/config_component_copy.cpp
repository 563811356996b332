// Walks and copies of subtrees: the visitor walk, the copy of a component (and the rename built
// on it), the move of a subtree's data between layers for publishing, and detaching a child.
#include "configuration/config_component.h"

#include "base/crit_sec_guard.h"
#include "configuration/configuration.h"

#include <vector>

// Walks a subtree as seen in one layer, copies it, moves its own data to another layer or cuts it
// loose. A visitor gets a component's attributes before its children, and CCoper relies on this
// nesting to keep its target in step with the walk. CopyInto builds copies through the public
// creation calls, and a rename is such a copy followed by a removal. Publishing leaves the
// components in place and moves only their data, following super links when asked and then mending
// the path above. The recursive walks carry sets of components, so that cycles cannot make them
// endless.
void CConfigComponent::Accept(CVisitorBase& visitor, bool ignoreSuper, bool ownOnly, int layer) {
    MetSet path{this};
    AcceptOnPath(visitor, ignoreSuper, ownOnly, layer, path);
}

// The component itself is not reported, only what it holds. The path has just the components the
// walk is inside of, so one reached through two supers is visited in both places.
void CConfigComponent::AcceptOnPath(CVisitorBase& visitor, bool ignoreSuper, bool ownOnly,
                                    int layer, MetSet& path) {
    if (visitor.WantsAttributes()) {
        AttributeList attributes;
        GetAttributes(attributes, ignoreSuper, ownOnly, layer);
        for (const auto& entry : attributes)
            visitor.OnAttribute(entry.second, layer);
    }
    ComponentList children;
    // The list is complete before the visitor sees a child, so children that CCoper adds to the
    // same map do not disturb the loop.
    GetChildComponents(children, ignoreSuper, ownOnly, layer);
    for (const auto& entry : children) {
        CConfigComponent* child = entry.second;
        // A super link may lead back to a component the walk is inside of.
        if (path.contains(child) || !visitor.OnComponent(child, layer))
            continue;
        path.insert(child);
        child->AcceptOnPath(visitor, ignoreSuper, ownOnly, layer, path);
        path.erase(child);
        visitor.OnLeave(child, layer);
    }
}

CConfigComponent::CCoper::CCoper(KeyMap& keyMap, CConfigComponent* target)
    : m_keyMap(keyMap), m_target(target) {}

bool CConfigComponent::CCoper::OnComponent(CConfigComponent* component, int layer) {
    // A copy can turn up in the walk when the target lies inside the walked subtree or is reached
    // through a super link.
    if (m_made.contains(component))
        return false;
    const LayerDataBase* data = component->FindLayerData(layer, false);
    const double key = data ? data->m_QELKEY : 0;
    // With overwrite off this is null when the layer already has own data under the name.
    // Returning false then leaves everything below the component uncopied and the target where it
    // was.
    CConfigComponent* copy = m_target->CreateChildInternal(component->GetName(), key, false, layer);
    if (!copy)
        return false;
    m_made.insert(copy);
    m_target = copy;
    if (const auto entry = m_keyMap.find(key); entry != m_keyMap.end())
        entry->second = copy;
    return true;
}

void CConfigComponent::CCoper::OnLeave(CConfigComponent*, int) {
    // Runs only after an OnComponent that returned true, and so undoes exactly one step down.
    m_target = m_target->GetParent();
}

void CConfigComponent::CCoper::OnAttribute(CConfigAttribute* attribute, int layer) {
    const AttributeLayerData* data = attribute->FindLayerData(layer, false);
    if (data)
        m_target->CreateAttributeInternal(attribute->GetName(), data->m_value, data->m_QELKEY,
                                          false, layer);
}

bool CConfigComponent::CopyComponent(const std::string& name, int layer, bool ignoreSuper,
                                     bool ownOnly, CConfigComponent* target,
                                     const std::optional<std::string>& newName, int targetLayer,
                                     bool overwrite) {
    // Held across the whole copy; CreateChild and the other calls made by CopyInto enter the same
    // lock again on this thread.
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    CConfigComponent* source = FindChildComponent(name, ignoreSuper, ownOnly, layer);
    // IsAncestorOf is also true for the source itself, so a source that is its own target is
    // refused as well.
    if (!source || !target || source->IsAncestorOf(target, layer))
        return false;
    MetSet skip;
    return source->CopyInto(layer, ignoreSuper, ownOnly, target,
                            newName.value_or(source->GetName()), targetLayer, overwrite, skip);
}

bool CConfigComponent::CopyInto(int layer, bool ignoreSuper, bool ownOnly, CConfigComponent* target,
                                const std::string& name, int targetLayer, bool overwrite,
                                MetSet& skip) {
    CConfigComponent* copy = target->CreateChild(name, overwrite, targetLayer);
    if (!copy)
        return false;
    // Neither a copy made here nor a component the copy is inside of is copied again, so
    // a target below the source or a super link back up the tree cannot make the copy endless.
    skip.insert(copy);
    skip.insert(this);
    // Passed on even when false, because a more general layer of the copy may set the flag and
    // then has to be overridden. A false result can simply mean there was nothing to clear, so it
    // does not end the copy.
    copy->SetAbstract(IsAbstract(ownOnly, layer), targetLayer);
    // The path is looked up anew in the target layer, and a super not seen there does not fail the
    // copy. Links inside the subtree keep naming the original: if /A/X links to /A/Y, copying /A
    // to /B gives /B/X a link to /A/Y.
    if (const CConfigComponent* super = GetSuper(ownOnly, layer))
        copy->SetSuper(super->GetFullPathName(), overwrite, targetLayer);
    AttributeList attributes;
    GetAttributes(attributes, false, ownOnly, layer);
    for (const auto& entry : attributes)
        copy->CreateAttribute(entry.second->GetName(),
                              entry.second->FindValue(layer, ownOnly).value_or(""), overwrite,
                              targetLayer);
    ComponentList children;
    GetChildComponents(children, ignoreSuper, ownOnly, layer);
    for (const auto& entry : children)
        if (!skip.contains(entry.second))
            entry.second->CopyInto(layer, ignoreSuper, ownOnly, copy, entry.second->GetName(),
                                   targetLayer, overwrite, skip);
    // The source leaves the set, so a component inherited in two places is copied to both, while
    // the copy stays in it to the end. Both are one object when a child is copied onto itself in
    // another layer, and then the entry must stay.
    if (copy != this)
        skip.erase(this);
    return true;
}

bool CConfigComponent::Rename(const std::string& oldName, const std::string& newName,
                              bool ignoreSuper, bool ownOnly, int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    // Overwrite is off, so own data already under the new name in the layer makes the copy fail
    // before the old child is touched.
    if (!CopyComponent(oldName, layer, ignoreSuper, ownOnly, this, newName, layer, false))
        return false;
    RemoveChild(oldName, layer, nullptr);
    return true;
}

bool CConfigComponent::CopyLayerRecursive(int from, int to, bool ignoreSuper, bool removeSource,
                                          bool overwrite) {
    MetSet met;
    return CopyLayerWalk(from, to, ignoreSuper, removeSource, overwrite, met);
}

bool CConfigComponent::PublishSubtree(int from, int to, bool ignoreSuper, bool removeSource,
                                      bool overwrite) {
    MetSet met;
    return PublishWalk(from, to, ignoreSuper, removeSource, overwrite, met);
}

bool CConfigComponent::PublishWalk(int from, int to, bool ignoreSuper, bool removeSource,
                                   bool overwrite, MetSet& met) {
    if (!CopyLayerWalk(from, to, ignoreSuper, removeSource, overwrite, met))
        return false;
    if (m_parent) {
        // The order matters because pruning spares a component's last layer. A parent with own
        // data only in layer 0, published to layer 1, first gains layer 1 and can then lose layer
        // 0 if nothing else is left there.
        m_parent->EnsurePathToRoot(to);
        m_parent->PruneEmptyPath(from);
    }
    return true;
}

bool CConfigComponent::CopyLayerWalk(int from, int to, bool ignoreSuper, bool removeSource,
                                     bool overwrite, MetSet& met) {
    // A super reached again through super links has been moved already.
    if (!met.insert(this).second)
        return true;
    // Both links are read before anything moves, since the move can take the link out of the
    // source layer and replace the one in the target layer.
    CConfigComponent* const super = GetSuper(true, from);
    CConfigComponent* const replaced = GetSuper(true, to);
    if (!CopyLayer(from, to, removeSource, overwrite))
        return false;
    m_abstractAttribute.CopyLayer(from, to, removeSource, overwrite);
    // The super that was replaced may no longer be named by any layer of this link. The one moved
    // in needs no new entry, as its list is not kept per layer and already holds this component.
    if (m_superAttribute.CopyLayer(from, to, removeSource, overwrite) && replaced != super)
        m_superAttribute.UnlinkIfUnnamed(replaced);
    AttributeList attributes;
    GetAttributes(attributes, true, true, from);
    for (const auto& entry : attributes)
        entry.second->CopyLayer(from, to, removeSource, overwrite);
    ComponentList children;
    GetChildComponents(children, true, true, from);
    // Results are not checked, so one child that cannot be moved does not hold up its siblings.
    for (const auto& entry : children)
        entry.second->CopyLayerWalk(from, to, ignoreSuper, removeSource, overwrite, met);
    // The super can lie in another branch, so it takes the walk that also mends the path above it.
    // The shared set makes a super used by several components move once.
    if (!ignoreSuper && super)
        super->PublishWalk(from, to, ignoreSuper, removeSource, overwrite, met);
    return true;
}

bool CConfigComponent::DetachChild(CConfigComponent* child) {
    if (!child || child->m_parent != this)
        return false;
    const ChildMap::iterator position = child->m_position;
    // Ownership is given up before the erase, which would otherwise destroy the child with its map
    // entry.
    position->second.release();
    m_children.erase(position);
    // The child now heads a tree of its own: its subtree's depths count from it.
    const int shift = child->m_depth;
    std::vector<CConfigComponent*> subtree{child};
    for (std::size_t at = 0; at < subtree.size(); ++at) {
        // With the child at depth 3, it becomes 0 and its own children go from 4 to 1.
        subtree[at]->m_depth -= shift;
        for (const auto& entry : subtree[at]->m_children)
            subtree.push_back(entry.second.get());
    }
    child->m_parent = nullptr;
    // The old position was erased above and must not be used again.
    child->m_position = ChildMap::iterator();
    return true;
}
