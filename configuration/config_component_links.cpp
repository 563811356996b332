// Super links and abstract flags of a component. A super link is kept together with its entry in
// the super's list of sub components, and never closes a cycle of super links when it is set.
#include "configuration/config_component.h"

#include "base/crit_sec_guard.h"
#include "configuration/configuration.h"
#include "configuration/configuration_texts.h"

bool CConfigComponent::WouldCloseCycle(const CConfigComponent* super, int layer) const {
    // A link set in a layer is seen there and in every more particular layer without a link of
    // its own; in none of them may the super chain from the new super lead back here.
    for (int seeing = layer; seeing >= 0; --seeing) {
        if (seeing != layer && m_superAttribute.HasOwnData(seeing))
            break;
        MetSet met;
        for (const CConfigComponent* at = super; at && met.insert(at).second;
             at = at->GetSuper(false, seeing))
            if (at == this)
                return true;
    }
    return false;
}

bool CConfigComponent::SetSuper(const std::string& path, bool overwrite, int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    if (path.size() > static_cast<std::size_t>(Configuration::GetMaxValueLength()))
        return false;
    CConfigComponent* const super = ResolvePath(path, true, false, layer);
    if (super && WouldCloseCycle(super, layer))
        return false;
    if (overwrite)
        m_superAttribute.RemoveLayer(layer);
    if (!super)
        return false;
    SuperAttributeLayerData data;
    data.m_value = path;
    data.m_superComponent = super;
    if (!m_superAttribute.SetLayerData(layer, data, overwrite))
        return false;
    super->m_superAttribute.AddSubComponent(this);
    EnsurePathToRoot(layer);
    return true;
}

CConfigComponent::SuperLink CConfigComponent::SetSuperFromRow(const std::string& path, double key,
                                                              bool overwrite, int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    CConfigComponent* const super = ResolvePath(path, true, false, layer);
    if (!super)
        return SuperLink::kNotFound;
    if (WouldCloseCycle(super, layer))
        return SuperLink::kCycle;
    CConfigComponent* const replaced = GetSuper(true, layer);
    SuperAttributeLayerData data;
    data.m_QELKEY = key;
    data.m_value = path;
    data.m_superComponent = super;
    if (!m_superAttribute.SetLayerData(layer, data, overwrite))
        return SuperLink::kRefused;
    super->m_superAttribute.AddSubComponent(this);
    if (replaced != super)
        m_superAttribute.UnlinkIfUnnamed(replaced);
    return SuperLink::kLinked;
}

bool CConfigComponent::ClearSuper(int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    if (!m_superAttribute.RemoveLayer(layer))
        return false;
    PruneEmptyPath(layer);
    return true;
}

bool CConfigComponent::SetAbstract(bool abstract, int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    const int general = layer < GetLastLayer() ? m_abstractAttribute.NextOwnLayer(layer + 1) : -1;
    // Clearing the flag where a more general layer sets it needs an explicit "FALSE".
    if (abstract ||
        (general >= 0 && m_abstractAttribute.FindLayerData(general, true)->m_abstract)) {
        AbstractAttributeLayerData data;
        data.m_value = abstract ? configuration::kAbstractTrue : configuration::kAbstractFalse;
        data.m_abstract = abstract;
        if (!m_abstractAttribute.SetLayerData(layer, data, true))
            return false;
        EnsurePathToRoot(layer);
        return true;
    }
    return ClearAbstract(layer);
}

bool CConfigComponent::ClearAbstract(int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    if (!m_abstractAttribute.RemoveLayer(layer))
        return false;
    PruneEmptyPath(layer);
    return true;
}

bool CConfigComponent::SetAbstractFromRow(const std::string& value, double key, bool overwrite,
                                          int layer) {
    CritSecGuard guard(GetConfiguration()->GetCriticalSection());
    AbstractAttributeLayerData data;
    data.m_QELKEY = key;
    data.m_value = value;
    data.m_abstract = value == configuration::kAbstractTrue;
    return m_abstractAttribute.SetLayerData(layer, data, overwrite);
}
