#include "configuration/config_component.h"

#include "base/crit_sec_guard.h"
#include "configuration/config_liveness.h"
#include "configuration/configuration.h"
#include "configuration/configuration_texts.h"

#include <cctype>

CConfigComponent::CConfigComponent(Configuration* configuration, std::uint32_t layerCount,
                                   CConfigComponent* parent, ChildMap::iterator position,
                                   const std::string& name)
    : CConfigElement(configuration, layerCount), m_name(name), m_parent(parent),
      m_position(position), m_depth(parent->GetDepth() + 1),
      m_superAttribute(configuration, layerCount, this),
      m_abstractAttribute(configuration, layerCount, this) {}

CConfigComponent::CConfigComponent(Configuration* configuration, std::uint32_t layerCount,
                                   const std::string& name)
    : CConfigElement(configuration, layerCount), m_name(name), m_parent(nullptr), m_position(),
      m_depth(0), m_superAttribute(configuration, layerCount, this),
      m_abstractAttribute(configuration, layerCount, this) {}

CConfigComponent::~CConfigComponent() {
    configuration::ConfigLiveness::ElementDestroyed(GetConfiguration(), this);
    m_children.clear();
    m_attributes.clear();
}

int CConfigComponent::GetElementKind() const {
    return 0;
}

std::string CConfigComponent::GetName() const {
    return m_name;
}

std::string CConfigComponent::GetValue(int layer, bool ownOnly) const {
    GetLayerData(layer, ownOnly);
    return std::string(configuration::kEmptyValue);
}

std::optional<std::string> CConfigComponent::FindValue(int layer, bool ownOnly) const {
    if (!HasLayerData(ownOnly, layer))
        return std::nullopt;
    return std::string(configuration::kEmptyValue);
}

double CConfigComponent::GetParentKey(int layer, bool ownOnly) const {
    if (!m_parent)
        return configuration::kNoParentKey;
    const LayerDataBase* data = m_parent->FindLayerData(layer, ownOnly);
    return data ? data->m_QELKEY : 0;
}

int CConfigComponent::GetDepth() const {
    return m_depth;
}

std::string CConfigComponent::GetOrderingKey() const {
    return m_parent ? m_position->first : std::string(configuration::kRootOrderingKey);
}

std::string CConfigComponent::Lower(const std::string& name) {
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

const CConfigComponent* CConfigComponent::GetRoot() const {
    const CConfigComponent* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

CConfigComponent* CConfigComponent::FindChildComponent(const std::string& name, bool ignoreSuper,
                                                       bool ownOnly, int layer) const {
    const std::string key = Lower(name);
    MetSet met;
    for (const CConfigComponent* at = this; at && met.insert(at).second;
         at = at->GetSuper(ownOnly, layer)) {
        const auto found = at->m_children.find(key);
        if (found != at->m_children.end() && found->second->HasLayerData(ownOnly, layer))
            return found->second.get();
        if (ignoreSuper)
            break;
    }
    return nullptr;
}

CConfigComponent& CConfigComponent::GetChildComponentOrThrow(const std::string& name,
                                                             bool ignoreSuper, bool ownOnly,
                                                             int layer) const {
    CConfigComponent* child = FindChildComponent(name, ignoreSuper, ownOnly, layer);
    if (!child)
        throw false;
    return *child;
}

CConfigAttribute* CConfigComponent::FindAttribute(const std::string& name, bool ignoreSuper,
                                                  bool ownOnly, int layer) const {
    if (name == configuration::kSuperAttributeName || name == configuration::kAbstractAttributeName)
        return nullptr;
    const std::string key = Lower(name);
    MetSet met;
    for (const CConfigComponent* at = this; at && met.insert(at).second;
         at = at->GetSuper(ownOnly, layer)) {
        const auto found = at->m_attributes.find(key);
        if (found != at->m_attributes.end() && found->second->HasLayerData(ownOnly, layer))
            return found->second.get();
        if (ignoreSuper)
            break;
    }
    return nullptr;
}

std::optional<std::string> CConfigComponent::GetAttributeValue(const std::string& name,
                                                               bool ignoreSuper, bool ownOnly,
                                                               int layer) const {
    const CConfigAttribute* attribute = FindAttribute(name, ignoreSuper, ownOnly, layer);
    return attribute ? attribute->FindValue(layer, ownOnly) : std::nullopt;
}

void CConfigComponent::GetChildComponents(ComponentList& out, bool ignoreSuper, bool ownOnly,
                                          int layer) const {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    MetSet met;
    for (const CConfigComponent* at = this; at && met.insert(at).second;
         at = at->GetSuper(ownOnly, layer)) {
        for (const auto& [key, child] : at->m_children)
            if (child->HasLayerData(ownOnly, layer))
                out.emplace(key, child.get());
        if (ignoreSuper)
            break;
    }
}

int CConfigComponent::GetComponentCount(bool ignoreSuper, bool ownOnly, int layer) const {
    if (!ignoreSuper) {
        ComponentList list;
        GetChildComponents(list, false, ownOnly, layer);
        return static_cast<int>(list.size());
    }
    if (!ownOnly)
        return static_cast<int>(m_children.size());
    int count = 0;
    for (const auto& entry : m_children)
        count += entry.second->HasOwnData(layer) ? 1 : 0;
    return count;
}

void CConfigComponent::GetAttributes(AttributeList& out, bool ignoreSuper, bool ownOnly,
                                     int layer) const {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    MetSet met;
    for (const CConfigComponent* at = this; at && met.insert(at).second;
         at = at->GetSuper(ownOnly, layer)) {
        for (const auto& [key, attribute] : at->m_attributes)
            if (attribute->HasLayerData(ownOnly, layer))
                out.emplace(key, attribute.get());
        if (ignoreSuper)
            break;
    }
}

int CConfigComponent::GetAttributeCount(bool ignoreSuper, bool ownOnly, int layer) const {
    if (!ignoreSuper) {
        AttributeList list;
        GetAttributes(list, false, ownOnly, layer);
        return static_cast<int>(list.size());
    }
    if (!ownOnly)
        return static_cast<int>(m_attributes.size());
    int count = 0;
    for (const auto& entry : m_attributes)
        count += entry.second->HasOwnData(layer) ? 1 : 0;
    return count;
}

CConfigComponent* CConfigComponent::GetSuper(bool ownOnly, int layer) const {
    const SuperAttributeLayerData* data = m_superAttribute.FindLayerData(layer, ownOnly);
    return data ? data->m_superComponent : nullptr;
}

void CConfigComponent::GetSuperChain(std::vector<CConfigComponent*>& out, bool ownOnly,
                                     int layer) const {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    MetSet met{this};
    for (CConfigComponent* super = GetSuper(ownOnly, layer); super && met.insert(super).second;
         super = super->GetSuper(ownOnly, layer))
        out.push_back(super);
}

void CConfigComponent::GetSubComponents(std::vector<CConfigComponent*>& out, bool ownOnly,
                                        int layer) const {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    MetSet met{this};
    CollectSubComponents(out, ownOnly, layer, met);
}

void CConfigComponent::CollectSubComponents(std::vector<CConfigComponent*>& out, bool ownOnly,
                                            int layer, MetSet& met) const {
    const std::size_t start = out.size();
    for (CConfigComponent* sub : m_superAttribute.GetSubComponentList())
        if (sub->GetSuper(ownOnly, layer) == this && met.insert(sub).second)
            out.push_back(sub);
    const std::size_t end = out.size();
    for (std::size_t at = start; at < end; ++at)
        out[at]->CollectSubComponents(out, ownOnly, layer, met);
}

bool CConfigComponent::IsAbstract(bool ownOnly, int layer) const {
    const AbstractAttributeLayerData* data = m_abstractAttribute.FindLayerData(layer, ownOnly);
    return data && data->m_abstract;
}

std::string CConfigComponent::GetFullPathName() const {
    std::string path;
    for (const CConfigComponent* at = this; at->m_parent; at = at->m_parent)
        path.insert(0, "/" + at->m_name);
    return path;
}

CConfigComponent* CConfigComponent::ResolvePath(const std::string& path, bool ignoreSuper,
                                                bool ownOnly, int layer) const {
    const auto seen = [&](const CConfigComponent* component) {
        return component && component->HasLayerData(ownOnly, layer)
                   ? const_cast<CConfigComponent*>(component)
                   : nullptr;
    };
    if (path.empty())
        return seen(GetRoot());
    CConfigComponent* current = nullptr;
    std::size_t begin = 0;
    for (bool first = true; begin <= path.size(); first = false) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(begin, end - begin);
        begin = end + 1;
        if (segment.empty()) {
            if (current)
                return nullptr;
            current = seen(GetRoot());
        } else if (segment == ".") {
            if (!current)
                current = seen(this);
        } else if (segment == "..") {
            const CConfigComponent* from = current ? current : this;
            current = seen(from->m_parent);
        } else {
            // A name needs a place to start from: "/", "." or "..".
            if (first)
                return nullptr;
            current = current->FindChildComponent(segment, ignoreSuper, ownOnly, layer);
        }
        if (!current)
            return nullptr;
    }
    return current;
}

bool CConfigComponent::IsAncestorOf(const CConfigComponent* other, int layer) const {
    if (!other || !IsLayerSet(layer) || !other->IsLayerSet(layer))
        return false;
    for (const CConfigComponent* at = other; at; at = at->m_parent)
        if (at == this)
            return true;
    return false;
}
