/*
 * Walks a fixed list of components and wraps the current one in a new COM object on request,
 * leaving position and liveness checks to the snapshot.
 */
#include "configuration/configuration_component_iterator.h"

#include "configuration/configuration_component.h"

void CConfigurationComponentIterator::Init(std::shared_ptr<configuration::ConfigLiveness> liveness,
                                           const std::vector<CConfigComponent*>& components) {
    m_snapshot.Init(std::move(liveness), components);
}

HRESULT CConfigurationComponentIterator::Reset() {
    return m_snapshot.Reset();
}

HRESULT CConfigurationComponentIterator::Next() {
    return m_snapshot.Next();
}

HRESULT CConfigurationComponentIterator::get_Component(IConfigurationComponent** ppRet) {
    if (!m_snapshot.IsInitialised())
        return E_UNEXPECTED;
    if (ppRet == nullptr)
        return E_INVALIDARG;
    *ppRet = nullptr;
    return m_snapshot.ReadCurrent([&](CConfigComponent& component) {
        // Create requires the configuration's lock, so it runs inside the ReadCurrent callback,
        // not after it.
        return CConfigurationComponent::Create(&component, ppRet);
    });
}
