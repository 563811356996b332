/*
 * Keeps both directions of the super link: each layer's data points at the super, and the super's
 * own attribute lists the components linking to it. Removing a layer's link updates that list only
 * when no other layer still names the same super.
 */
#include "configuration/super_attribute.h"

#include "configuration/config_component.h"
#include "configuration/configuration_texts.h"

#include <algorithm>

CSuperAttribute::CSuperAttribute(Configuration* configuration, std::uint32_t layerCount,
                                 CConfigComponent* owner)
    : CConfigElement(configuration, layerCount), m_owner(owner) {}

int CSuperAttribute::GetElementKind() const {
    return 2;
}

std::string CSuperAttribute::GetName() const {
    return std::string(configuration::kSuperAttributeName);
}

std::string CSuperAttribute::GetValue(int layer, bool ownOnly) const {
    return GetLayerData(layer, ownOnly).m_value;
}

// Tells a layer without data, which gives no value, from one whose stored text is empty.
std::optional<std::string> CSuperAttribute::FindValue(int layer, bool ownOnly) const {
    const SuperAttributeLayerData* data = FindLayerData(layer, ownOnly);
    return data ? std::optional<std::string>(data->m_value) : std::nullopt;
}

double CSuperAttribute::GetParentKey(int layer, bool ownOnly) const {
    const LayerDataBase* data = m_owner->FindLayerData(layer, ownOnly);
    return data ? data->m_QELKEY : 0;
}

int CSuperAttribute::GetDepth() const {
    return m_owner->GetDepth() + 1;
}

bool CSuperAttribute::NamesInAnyLayer(const CConfigComponent* super) const {
    // Visits only layers with data of their own; a negative result from NextOwnLayer ends the
    // search.
    for (int layer = NextOwnLayer(0); layer >= 0; layer = NextOwnLayer(layer + 1))
        if (FindLayerData(layer, true)->m_superComponent == super)
            return true;
    return false;
}

bool CSuperAttribute::RemoveLayer(int layer) {
    // The super is noted first, because the layer's data is gone after the base class has removed
    // it.
    const SuperAttributeLayerData* data = FindLayerData(layer, true);
    CConfigComponent* const super = data ? data->m_superComponent : nullptr;
    if (!CConfigElement::RemoveLayer(layer))
        return false;
    // Must follow the removal, or NamesInAnyLayer would still count this layer.
    UnlinkIfUnnamed(super);
    return true;
}

void CSuperAttribute::UnlinkIfUnnamed(CConfigComponent* super) {
    if (super && !NamesInAnyLayer(super))
        super->GetSuperAttribute().RemoveSubComponent(m_owner);
}

void CSuperAttribute::AddSubComponent(CConfigComponent* sub) {
    m_subComponents.push_back(sub);
}

void CSuperAttribute::RemoveSubComponent(const CConfigComponent* sub) {
    std::erase(m_subComponents, sub);
}
