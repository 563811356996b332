#pragma once
// CProfileManager: the profiles of the configuration table (global, group and user settings),
// their tiers and which profile inherits from which. Init reads the users' active groups, the
// tiers (PROFILE = 0 rows) and the registered profiles (PROFILE = 1 rows) once; CreateProfile
// registers a new profile in the table and in memory. A parent always lies in an earlier tier,
// so following parents ends. Names are compared upper-cased. Queries for unknown names or
// numbers and database failures of Init throw a long (E_FAIL, or the failing HRESULT). No lock
// of its own: used under the owning configuration's lock. The connection string is never logged.

#include "platform/com/com_bstr.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct ProfileEntry;

struct ProfileTier {
    static constexpr int kExactName = 0;   // one profile of exactly the tier's name
    static constexpr int kGroupFamily = 1; // every "GROUP:" profile
    static constexpr int kUserFamily = 2;  // every "USER:" profile

    int m_kind = kExactName;
    std::string m_name;                    // NAME, upper-cased
    int m_position = 0;                    // in the tier list, from 0
    std::vector<ProfileEntry*> m_profiles; // registered under the tier, in registration order
};

struct ProfileEntry {
    std::string m_name;
    int m_number = 0;
    ProfileEntry* m_parent = nullptr; // in an earlier tier; null for none
    ProfileTier* m_tier = nullptr;
};

class CProfileManager {
public:
    CProfileManager() = default;
    virtual ~CProfileManager() = default;
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // Forgets everything, keeps the two texts and reads users, tiers and profiles anew.
    void Init(BSTR connectionString, BSTR table);
    // How long CreateProfile waits for a lock another program holds, in seconds; 30 until set.
    void SetCommandTimeout(LONG seconds) { m_commandTimeout = seconds; }
    bool IsInitialised() const { return m_initialised; }

    // The profile's number, then its parent's, and so on up to a profile without parent.
    void GetLayerList(const std::string& name, std::vector<int>& layers) const;
    int GetProfileNumber(const std::string& name) const;
    std::string GetProfileName(int number) const;
    // The empty text for a profile without parent.
    std::string GetParentName(const std::string& name) const;
    bool ProfileExists(const std::string& name) const;
    // Creates the profile when it is missing: a user profile (when there are group tiers) after
    // the profile of the user's active group; a user without an active group gets none. True
    // when the profile is registered afterwards.
    bool EnsureProfile(const std::string& name);
    // Registers the profile in the table and in memory, holding the database's write lock from
    // the start to the end of its transaction, so that concurrent creators never share a number:
    // a registration of the name that another session wrote in the meantime is taken as it is;
    // a number that the table registers already, or one below 2, is replaced by the table's
    // highest registered number plus one. False (nothing written or registered) on any failure
    // and for a name whose registration row is unusable (error-log code 11014).
    bool CreateProfile(const std::string& name, int number);
    // The highest registered number plus one; 2 when none is registered.
    int NextProfileNumber() const;
    // The numbers of every profile that inherits from the named one, directly or not, depth
    // first in tier and registration order; nothing for an unknown name.
    void CollectDescendants(const std::string& name, std::vector<int>& numbers) const;
    int GetTierCount() const { return static_cast<int>(m_tiers.size()); }

private:
    void ReadUserGroups();
    void ReadProfileTiers();
    void ReadProfiles();
    void LinkAllParents();
    // Registers the profile under the first tier it matches; false when none matches or the name
    // or the number is registered already.
    bool AddProfile(const std::string& name, int number, bool link);
    void LinkParent(ProfileEntry& entry);
    // The entry of the (upper-cased) name; throws E_FAIL when unknown.
    const ProfileEntry& Find(const std::string& name) const;
    void AppendDescendants(const ProfileEntry& ancestor, std::vector<int>& numbers) const;

    bool m_initialised = false;
    bool m_hasGroupTiers = false;
    // "USER:<id>" -> "GROUP:<active group id>"
    std::unordered_map<std::string, std::string> m_userGroups;
    std::vector<ProfileTier> m_tiers;
    std::map<std::string, ProfileEntry> m_profiles;
    std::map<int, std::string> m_numbers;
    CComBSTR m_connectionString;
    LONG m_commandTimeout = 30;
    CComBSTR m_tableName;
};
