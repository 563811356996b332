#pragma once
// CAbstractAttribute: a component's abstract flag per profile layer, stored as "TRUE" or "FALSE".
// Embedded in its component; not synchronised: callers hold the configuration's lock.

#include "configuration/config_element.h"

#include <optional>
#include <string>

class CConfigComponent;

class CAbstractAttribute : public CConfigElement<AbstractAttributeLayerData> {
public:
    CAbstractAttribute(Configuration* configuration, std::uint32_t layerCount,
                       CConfigComponent* owner);

    int GetElementKind() const override;
    // "Abstract".
    std::string GetName() const override;
    std::string GetValue(int layer, bool ownOnly) const override;
    std::optional<std::string> FindValue(int layer, bool ownOnly) const override;
    // The owner's QELKEY in the layer.
    double GetParentKey(int layer, bool ownOnly) const override;
    int GetDepth() const override;

    CConfigComponent* GetOwner() const { return m_owner; }

private:
    CConfigComponent* m_owner;
};
