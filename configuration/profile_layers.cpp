/*
 * Turns the parent chain the manager returns into two tables that mirror each other: a vector from
 * layer to profile number and a map from profile number back to layer. The lookups answer from
 * these tables alone, so Build must run first.
 */
#include "configuration/profile_layers.h"

#include "configuration/profile_manager.h"

void CProfileLayers::Build(CProfileManager& manager, const std::string& profileName) {
    m_layerOfProfile.clear();
    m_profiles.clear();
    std::vector<int> chain;
    manager.GetLayerList(profileName, chain);
    for (const int profile : chain) {
        // GetCount is still the size before the push below, so it is this profile's own index: a
        // chain of 7, 4, 2 gives 7 layer 0, 4 layer 1 and 2 layer 2.
        m_layerOfProfile[profile] = GetCount();
        m_profiles.push_back(profile);
    }
}

int CProfileLayers::FindLayer(int profile) const {
    const auto found = m_layerOfProfile.find(profile);
    return found == m_layerOfProfile.end() ? -1 : found->second;
}

int CProfileLayers::GetProfile(int layer) const {
    return IsValidLayer(layer) ? m_profiles[static_cast<size_t>(layer)] : 0;
}

bool CProfileLayers::Contains(int profile) const {
    return m_layerOfProfile.count(profile) != 0;
}
