#pragma once
// CProfileLayers: a session's profile chain as layers. Layer 0 is the session's own profile, each
// next layer the profile it inherits from, the last the root of the chain. Built from the profile
// manager's layer list and unchanged until the next build. Not synchronised: the owning
// configuration's lock guards it.

#include <map>
#include <string>
#include <vector>

class CProfileManager;

class CProfileLayers {
public:
    // Replaces both tables by the layer list of the profile; the manager's exception for an
    // unknown name passes through and leaves no layers.
    void Build(CProfileManager& manager, const std::string& profileName);
    // The layer of the profile number, -1 when it has none.
    int FindLayer(int profile) const;
    // The profile number of the layer, 0 for a layer outside the table.
    int GetProfile(int layer) const;
    bool Contains(int profile) const;
    int GetCount() const { return static_cast<int>(m_profiles.size()); }
    bool IsEmpty() const { return m_profiles.empty(); }
    // 0, or -1 without layers.
    int GetFirstLayer() const { return IsEmpty() ? -1 : 0; }
    // The count less one (-1 without layers).
    int GetLastLayer() const { return GetCount() - 1; }
    bool IsValidLayer(int layer) const { return layer >= 0 && layer < GetCount(); }
    // The profile numbers in layer order.
    const std::vector<int>& GetProfiles() const { return m_profiles; }

private:
    std::map<int, int> m_layerOfProfile;
    std::vector<int> m_profiles;
};
