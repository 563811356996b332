#include "configuration/config_attribute.h"

#include "configuration/config_component.h"
#include "configuration/config_liveness.h"

CConfigAttribute::CConfigAttribute(Configuration* configuration, std::uint32_t layerCount,
                                   CConfigComponent* owner, Map::iterator position,
                                   const std::string& name)
    : CConfigElement(configuration, layerCount), m_name(name), m_owner(owner),
      m_position(position) {}

CConfigAttribute::~CConfigAttribute() {
    configuration::ConfigLiveness::ElementDestroyed(GetConfiguration(), this);
}

int CConfigAttribute::GetElementKind() const {
    return 1;
}

std::string CConfigAttribute::GetName() const {
    return m_name;
}

std::string CConfigAttribute::GetValue(int layer, bool ownOnly) const {
    return GetLayerData(layer, ownOnly).m_value;
}

std::optional<std::string> CConfigAttribute::FindValue(int layer, bool ownOnly) const {
    const AttributeLayerData* data = FindLayerData(layer, ownOnly);
    return data ? std::optional<std::string>(data->m_value) : std::nullopt;
}

double CConfigAttribute::GetParentKey(int layer, bool ownOnly) const {
    const LayerDataBase* data = m_owner->FindLayerData(layer, ownOnly);
    return data ? data->m_QELKEY : 0;
}

int CConfigAttribute::GetDepth() const {
    return m_owner->GetDepth() + 1;
}
