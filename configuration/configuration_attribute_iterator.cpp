/*
 * Walks a fixed list of attributes for a COM caller, handing out the current one's name or value;
 * the snapshot holds the position and refuses elements that have since gone.
 */
#include "configuration/configuration_attribute_iterator.h"

#include "configuration/config_attribute.h"
#include "configuration/config_com_texts.h"

void CConfigurationAttributeIterator::Init(std::shared_ptr<configuration::ConfigLiveness> liveness,
                                           const std::vector<CConfigAttribute*>& attributes) {
    m_snapshot.Init(std::move(liveness), attributes);
}

HRESULT CConfigurationAttributeIterator::Reset() {
    return m_snapshot.Reset();
}

HRESULT CConfigurationAttributeIterator::Next() {
    // With two attributes the second call still returns S_OK, leaving position 2, where reads give
    // E_FAIL; the third call fails.
    return m_snapshot.Next();
}

HRESULT CConfigurationAttributeIterator::get_Name(BSTR* pRet) {
    // ReadCurrent relies on this check. An uninitialised iterator answers E_UNEXPECTED even when
    // pRet is null.
    if (!m_snapshot.IsInitialised())
        return E_UNEXPECTED;
    if (pRet == nullptr)
        return E_INVALIDARG;
    *pRet = nullptr;
    return m_snapshot.ReadCurrent([&](CConfigAttribute& attribute) {
        return configuration::ReturnConfigText(attribute.GetName(), pRet);
    });
}

HRESULT CConfigurationAttributeIterator::get_value(BSTR* pRet) {
    if (!m_snapshot.IsInitialised())
        return E_UNEXPECTED;
    if (pRet == nullptr)
        return E_INVALIDARG;
    *pRet = nullptr;
    return m_snapshot.ReadCurrent([&](CConfigAttribute& attribute) {
        // An attribute still in the tree always has data in layer 0 (own or inherited).
        const std::optional<std::string> value = attribute.FindValue(0, false);
        // An empty text still counts as a value; only a missing one gives E_FAIL, with *pRet left
        // null.
        return value ? configuration::ReturnConfigText(*value, pRet) : E_FAIL;
    });
}
