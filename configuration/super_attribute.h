#pragma once
// CSuperAttribute: a component's super link per profile layer (the value is the super's path,
// the data also points at the super), and the list of the components that link to its owner as
// their super. A component stands in a super's list as long as (and as often as it was linked
// while) some layer links it to that super. Embedded in its component; not synchronised: callers
// hold the configuration's lock.

#include "configuration/config_element.h"

#include <optional>
#include <string>
#include <vector>

class CConfigComponent;

class CSuperAttribute : public CConfigElement<SuperAttributeLayerData> {
public:
    CSuperAttribute(Configuration* configuration, std::uint32_t layerCount,
                    CConfigComponent* owner);

    int GetElementKind() const override;
    // "Super".
    std::string GetName() const override;
    std::string GetValue(int layer, bool ownOnly) const override;
    std::optional<std::string> FindValue(int layer, bool ownOnly) const override;
    // The owner's QELKEY in the layer.
    double GetParentKey(int layer, bool ownOnly) const override;
    int GetDepth() const override;

    CConfigComponent* GetOwner() const { return m_owner; }
    // True when some layer's own data links to the component.
    bool NamesInAnyLayer(const CConfigComponent* super) const;
    // Removes the layer's link; when no layer links to that super any more, the owner leaves
    // the super's list of sub components.
    bool RemoveLayer(int layer) override;
    // The owner leaves the super's list of sub components unless some layer links to it.
    void UnlinkIfUnnamed(CConfigComponent* super);

    // The components linking to the owner; one entry per successful link, not owned.
    const std::vector<CConfigComponent*>& GetSubComponentList() const { return m_subComponents; }
    void AddSubComponent(CConfigComponent* sub);
    // Removes every entry of the component.
    void RemoveSubComponent(const CConfigComponent* sub);

private:
    CConfigComponent* m_owner;
    std::vector<CConfigComponent*> m_subComponents;
};
