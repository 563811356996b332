#include "configuration/abstract_attribute.h"

#include "configuration/config_component.h"
#include "configuration/configuration_texts.h"

CAbstractAttribute::CAbstractAttribute(Configuration* configuration, std::uint32_t layerCount,
                                       CConfigComponent* owner)
    : CConfigElement(configuration, layerCount), m_owner(owner) {}

int CAbstractAttribute::GetElementKind() const {
    return 3;
}

std::string CAbstractAttribute::GetName() const {
    return std::string(configuration::kAbstractAttributeName);
}

std::string CAbstractAttribute::GetValue(int layer, bool ownOnly) const {
    return GetLayerData(layer, ownOnly).m_value;
}

std::optional<std::string> CAbstractAttribute::FindValue(int layer, bool ownOnly) const {
    const AbstractAttributeLayerData* data = FindLayerData(layer, ownOnly);
    return data ? std::optional<std::string>(data->m_value) : std::nullopt;
}

double CAbstractAttribute::GetParentKey(int layer, bool ownOnly) const {
    const LayerDataBase* data = m_owner->FindLayerData(layer, ownOnly);
    return data ? data->m_QELKEY : 0;
}

int CAbstractAttribute::GetDepth() const {
    return m_owner->GetDepth() + 1;
}
