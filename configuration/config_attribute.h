#pragma once
// CConfigAttribute: a named text attribute of a configuration component, its value kept per
// profile layer. Owned by its component (in the component's attribute map); not synchronised:
// callers hold the owning configuration's lock.

#include "configuration/config_element.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class CConfigComponent;

class CConfigAttribute : public CConfigElement<AttributeLayerData> {
public:
    // A component's attributes by lower-cased name.
    using Map = std::map<std::string, std::unique_ptr<CConfigAttribute>>;

    // owner: the component that holds the attribute at position in its map; name: as given.
    CConfigAttribute(Configuration* configuration, std::uint32_t layerCount,
                     CConfigComponent* owner, Map::iterator position, const std::string& name);
    ~CConfigAttribute() override;

    int GetElementKind() const override;
    std::string GetName() const override;
    std::string GetValue(int layer, bool ownOnly) const override;
    std::optional<std::string> FindValue(int layer, bool ownOnly) const override;
    // The owner's QELKEY in the layer.
    double GetParentKey(int layer, bool ownOnly) const override;
    int GetDepth() const override;

    CConfigComponent* GetOwner() const { return m_owner; }
    Map::iterator GetPosition() const { return m_position; }

private:
    std::string m_name;
    CConfigComponent* m_owner;
    Map::iterator m_position;
};
