#include "configuration/config_element.h"

#include "configuration/config_change_set.h"
#include "configuration/configuration.h"

#include <memory>

template <class T>
CConfigElement<T>::CConfigElement(Configuration* owner, std::uint32_t layerCount)
    : m_layers(layerCount), m_configuration(owner) {}

template <class T> T& CConfigElement<T>::GetLayerData(int layer, bool ownOnly) const {
    T* const data = FindLayerData(layer, ownOnly);
    if (!data)
        throw false;
    return *data;
}

template <class T> T* CConfigElement<T>::FindLayerData(int layer, bool ownOnly) const {
    if (!m_layers.IsValid(layer))
        return nullptr;
    const LayerEntry<T>& entry = m_layers[layer];
    return ownOnly && !entry.m_own ? nullptr : entry.m_data;
}

template <class T> int CConfigElement<T>::GetLayerProfile(int layer) const {
    return m_configuration->GetProfileLayers().GetProfile(layer);
}

template <class T> std::uint32_t CConfigElement<T>::GetLayerTag(int layer) const {
    return m_layers.IsValid(layer) ? m_layers[layer].m_tag : 0;
}

template <class T> bool CConfigElement<T>::SetLayerTag(std::uint32_t tag, int layer) {
    if (!m_layers.IsValid(layer))
        return false;
    m_layers[layer].m_tag = tag;
    return true;
}

template <class T> bool CConfigElement<T>::HasOwnData(int layer) const {
    return m_layers.IsValid(layer) && m_layers[layer].m_own;
}

template <class T> bool CConfigElement<T>::HasLayerData(bool ownOnly, int layer) const {
    return FindLayerData(layer, ownOnly) != nullptr;
}

template <class T> bool CConfigElement<T>::IsLayerSet(int layer) const {
    return FindLayerData(layer, false) != nullptr;
}

template <class T> int CConfigElement<T>::NextOwnLayer(int layer) const {
    for (int at = layer < 0 ? 0 : layer; m_layers.IsValid(at); ++at)
        if (m_layers[at].m_own)
            return at;
    return -1;
}

template <class T> int CConfigElement<T>::GetLastLayer() const {
    return static_cast<int>(m_layers.GetLayerCount()) - 1;
}

template <class T> std::uint32_t CConfigElement<T>::GetLayerCount() const {
    return m_layers.GetLayerCount();
}

template <class T> std::uint32_t CConfigElement<T>::GetOwnDataCount() const {
    return m_layers.GetOwnCount();
}

template <class T> bool CConfigElement<T>::IsEmpty() const {
    return m_layers.GetOwnCount() == 0;
}

template <class T> int CConfigElement<T>::GetChangeState(int layer, bool ownOnly) const {
    return GetLayerData(layer, ownOnly).m_changeState;
}

template <class T> void CConfigElement<T>::SetChangeState(int state, int layer) {
    GetLayerData(layer, true).m_changeState = state;
}

template <class T> void CConfigElement<T>::SetLayerKey(double key, int layer) {
    GetLayerData(layer, true).m_QELKEY = key;
}

template <class T> Configuration* CConfigElement<T>::GetConfiguration() const {
    return m_configuration;
}

template <class T> bool CConfigElement<T>::RemoveLayer(int layer) {
    if (!HasOwnData(layer))
        return false;
    Notify(CConfigChangeSet::kAboutToRemove, layer);
    m_layers.Release(layer);
    Notify(CConfigChangeSet::kRemoved, layer);
    return true;
}

template <class T> bool CConfigElement<T>::SetLayerData(int layer, const T& data, bool overwrite) {
    if (!m_layers.IsValid(layer))
        return false;
    const bool hadOwn = m_layers[layer].m_own;
    if (!hadOwn)
        m_layers.Adopt(layer, std::make_unique<T>(data));
    else if (overwrite)
        configuration::CopyPayload(*m_layers[layer].m_data, data);
    else
        return false;
    Notify(hadOwn ? CConfigChangeSet::kOverwritten : CConfigChangeSet::kAdded, layer);
    return true;
}

template <class T>
bool CConfigElement<T>::CopyLayer(int from, int to, bool removeSource, bool overwrite) {
    if (from == to)
        return false;
    const T* const source = FindLayerData(from, true);
    if (!source)
        return false;
    const bool targetHasData = HasOwnData(to);
    T copy = *source;
    // The copy is new data of the target's profile: its row is still to be inserted there. It
    // never carries the source's key or change state, which belong to the source's row.
    if (!targetHasData) {
        copy.m_QELKEY = 0;
        copy.m_changeState = configuration::kStored;
    }
    if (!SetLayerData(to, copy, overwrite))
        return false;
    return removeSource ? RemoveLayer(from) : true;
}

template <class T> void CConfigElement<T>::Notify(int code, int layer) {
    m_configuration->GetChangeSet().Notify(code, this, layer);
}

template class CConfigElement<LayerDataBase>;
template class CConfigElement<AttributeLayerData>;
template class CConfigElement<SuperAttributeLayerData>;
template class CConfigElement<AbstractAttributeLayerData>;
