// Reading the profiles, their tiers and the users' groups, the chains of parents and the queries
// on them. CreateProfile is in profile_creation.cpp.
#include "configuration/profile_manager.h"

#include "base/ansi_case.h"
#include "configuration/ado_recordset.h"
#include "configuration/configuration_texts.h"
#include "configuration/profile_records.h"
#include "configuration/profile_recordset.h"
#include "configuration/profile_registrations.h"
#include "platform/com/hresult.h"

namespace {

// Takes its argument by value, so the caller's string keeps its case.
std::string Upper(std::string text) {
    base::ansi_upper(text);
    return text;
}

// compare shortens the range to the text's length, so a text shorter than the prefix simply
// compares unequal and nothing is thrown.
bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

[[noreturn]] void ThrowUnknown() {
    throw static_cast<long>(E_FAIL);
}

} // namespace

// The order matters: AddProfile files each profile under a tier, so the tiers come first, and
// LinkParent needs the user groups and all profiles. If a step throws, m_initialised stays false.
void CProfileManager::Init(BSTR connectionString, BSTR table) {
    m_initialised = false;
    // Reset here because ReadProfileTiers only ever sets it to true.
    m_hasGroupTiers = false;
    m_profiles.clear();
    m_numbers.clear();
    m_connectionString = connectionString;
    m_tableName = table;
    ReadUserGroups();
    ReadProfileTiers();
    ReadProfiles();
    LinkAllParents();
    m_initialised = true;
}

// Both sides are stored as complete upper-cased profile names, so a profile's name serves directly
// as the key and the result is directly a key of m_profiles. The inner join drops users whose
// ACTIVE_GROUP matches no group.
void CProfileManager::ReadUserGroups() {
    m_userGroups.clear();
    CADORecordset<CGroupRecord> records(
        m_connectionString, CComBSTR(u"SELECT VTL_USER.USERID,USER_GROUP.GROUPID "
                                     u"FROM VTL_USER,USER_GROUP "
                                     u"WHERE VTL_USER.ACTIVE_GROUP = USER_GROUP.QELKEY"));
    records.Open();
    for (CGroupRecord* row = &records.MoveFirst(); !records.IsEOF(); row = &records.MoveNext())
        m_userGroups.insert_or_assign(
            Upper(std::string(configuration::kUserProfilePrefix) + row->GetUserId()),
            Upper(std::string(configuration::kGroupProfilePrefix) + row->GetGroupId()));
}

// The rows arrive ordered by VALUE, and a tier's position is its place in that order, not the
// VALUE itself.
void CProfileManager::ReadProfileTiers() {
    m_tiers.clear();
    CProfileRecordset records(m_connectionString, m_tableName);
    records.Open("PROFILE = 0");
    for (CProfileRecord* row = &records.MoveFirst(); !records.IsEOF(); row = &records.MoveNext()) {
        ProfileTier tier;
        tier.m_name = Upper(row->GetName());
        // Only the start of the name decides: a tier whose name begins with a family prefix takes
        // in the whole family, whatever follows the prefix. Other names keep the default kind, an
        // exact match.
        if (StartsWith(tier.m_name, configuration::kGroupProfilePrefix)) {
            tier.m_kind = ProfileTier::kGroupFamily;
            m_hasGroupTiers = true;
        } else if (StartsWith(tier.m_name, configuration::kUserProfilePrefix)) {
            tier.m_kind = ProfileTier::kUserFamily;
        }
        // The count before the push equals the tier's index; LinkParent and AppendDescendants rely
        // on m_position being usable as an index into m_tiers.
        tier.m_position = GetTierCount();
        // Growing the vector may move its elements, so pointers to tiers may be taken only once
        // this loop is finished, as AddProfile does.
        m_tiers.push_back(std::move(tier));
    }
}

void CProfileManager::ReadProfiles() {
    for (const configuration::ProfileRegistration& row :
         configuration::ReadProfileRegistrations(m_connectionString, m_tableName)) {
        if (row.fault.empty())
            AddProfile(row.name, row.number, false);
        else
            configuration::ReportUnregistered(row);
    }
}

// Runs after all profiles are registered, because the table's order is by number text and a child
// may be read before its parent.
void CProfileManager::LinkAllParents() {
    for (auto& [name, entry] : m_profiles)
        LinkParent(entry);
}

bool CProfileManager::AddProfile(const std::string& name, int number, bool link) {
    ProfileTier* tier = nullptr;
    for (ProfileTier& candidate : m_tiers) {
        const bool matches = candidate.m_kind == ProfileTier::kGroupFamily
                                 ? StartsWith(name, configuration::kGroupProfilePrefix)
                             : candidate.m_kind == ProfileTier::kUserFamily
                                 ? StartsWith(name, configuration::kUserProfilePrefix)
                                 : candidate.m_name == name;
        // The first matching tier wins, so a name that fits an exact tier and a later family tier
        // belongs to the exact one.
        if (matches) {
            tier = &candidate;
            break;
        }
    }
    // All refusals come before the first write, so m_profiles, m_numbers and the tier's list stay
    // in step.
    if (!tier || m_profiles.count(name) || m_numbers.count(number))
        return false;
    // The tier lists and m_parent keep pointers to this entry. They stay valid because a std::map
    // does not move its elements when others are inserted.
    ProfileEntry& entry = m_profiles[name];
    entry.m_name = name;
    entry.m_number = number;
    entry.m_tier = tier;
    m_numbers[number] = name;
    tier->m_profiles.push_back(&entry);
    // During Init the link waits for LinkAllParents; a profile added later finds its possible
    // parents already in memory and is linked at once.
    if (link)
        LinkParent(entry);
    return true;
}

void CProfileManager::LinkParent(ProfileEntry& entry) {
    entry.m_parent = nullptr;
    const int position = entry.m_tier->m_position;
    if (position == 0)
        return; // a profile of the first tier is a root
    if (entry.m_tier->m_kind == ProfileTier::kUserFamily) {
        // A user inherits from the profile of his active group when group profiles lie in an
        // earlier tier. A group tier after the user tier is ignored here: a parent is always
        // more general, so the chains cannot close into a cycle.
        for (int earlier = 0; earlier < position; ++earlier) {
            if (m_tiers[earlier].m_kind != ProfileTier::kGroupFamily)
                continue;
            // The group's profile is found by name in two steps, user to group and group to entry.
            // If either is missing, the parent stays null.
            const auto group = m_userGroups.find(entry.m_name);
            if (group != m_userGroups.end()) {
                const auto profile = m_profiles.find(group->second);
                if (profile != m_profiles.end())
                    entry.m_parent = &profile->second;
            }
            // Once an earlier group tier exists, a user without a group profile becomes a root and
            // does not fall back to the search below.
            return;
        }
    }
    // The first profile of the nearest earlier tier that has one.
    for (int earlier = position - 1; earlier >= 0; --earlier) {
        // For a profile at position 3 with tier 2 empty and tier 1 holding profiles 5 and 8, the
        // parent is 5, the one registered first.
        if (!m_tiers[earlier].m_profiles.empty()) {
            entry.m_parent = m_tiers[earlier].m_profiles.front();
            return;
        }
    }
}

const ProfileEntry& CProfileManager::Find(const std::string& name) const {
    const auto found = m_profiles.find(Upper(name));
    if (found == m_profiles.end())
        ThrowUnknown();
    return found->second;
}

// The list is cleared before Find can throw, so an unknown name leaves it empty. For user 7 in
// group 4 below global profile 2 it becomes 7, 4, 2.
void CProfileManager::GetLayerList(const std::string& name, std::vector<int>& layers) const {
    layers.clear();
    for (const ProfileEntry* entry = &Find(name); entry; entry = entry->m_parent)
        layers.push_back(entry->m_number);
}

int CProfileManager::GetProfileNumber(const std::string& name) const {
    return Find(name).m_number;
}

std::string CProfileManager::GetProfileName(int number) const {
    const auto found = m_numbers.find(number);
    if (found == m_numbers.end())
        ThrowUnknown();
    return found->second;
}

std::string CProfileManager::GetParentName(const std::string& name) const {
    const ProfileEntry& entry = Find(name);
    return entry.m_parent ? entry.m_parent->m_name : std::string();
}

bool CProfileManager::ProfileExists(const std::string& name) const {
    return m_profiles.count(Upper(name)) != 0;
}

// The group's profile must exist before the user's is added, since LinkParent looks it up at that
// moment and would otherwise leave the user without a parent.
bool CProfileManager::EnsureProfile(const std::string& name) {
    const std::string upper = Upper(name);
    if (ProfileExists(upper))
        return true;
    if (m_hasGroupTiers && StartsWith(upper, configuration::kUserProfilePrefix)) {
        const auto group = m_userGroups.find(upper);
        if (group == m_userGroups.end())
            return false; // a user without an active group gets no profile
        // The number is only a proposal, which CreateProfile may replace. The user's own proposal
        // is computed afterwards, when the group's number already counts.
        if (!ProfileExists(group->second) && !CreateProfile(group->second, NextProfileNumber()))
            return false;
    }
    // CreateProfile does not pass on AddProfile's refusal, for instance when no tier matches the
    // name, so the lookup has the last word.
    return CreateProfile(upper, NextProfileNumber()) && ProfileExists(upper);
}

int CProfileManager::NextProfileNumber() const {
    // 0 and 1 number the meta rows, never a profile.
    constexpr int kFirstNumber = 2;
    // The map is sorted by number, so its last key is the highest: with 2 and 5 registered the
    // next is 6, and the gap is not filled.
    const int next = m_numbers.empty() ? kFirstNumber : m_numbers.rbegin()->first + 1;
    return next < kFirstNumber ? kFirstNumber : next;
}

// Unlike the queries that go through Find, an unknown name is no error here.
void CProfileManager::CollectDescendants(const std::string& name, std::vector<int>& numbers) const {
    numbers.clear();
    const auto found = m_profiles.find(Upper(name));
    if (found != m_profiles.end())
        AppendDescendants(found->second, numbers);
}

void CProfileManager::AppendDescendants(const ProfileEntry& ancestor,
                                        std::vector<int>& numbers) const {
    // Children lie in later tiers only: usually the next one, but a user below his group may
    // skip tiers in between, and so may a profile whose preceding tiers are empty.
    for (size_t tier = static_cast<size_t>(ancestor.m_tier->m_position) + 1; tier < m_tiers.size();
         ++tier) {
        for (const ProfileEntry* child : m_tiers[tier].m_profiles) {
            // Comparing addresses is enough, as each profile has exactly one entry. With a single
            // parent per entry, no number is collected twice.
            if (child->m_parent == &ancestor) {
                numbers.push_back(child->m_number);
                // The child's own descendants follow it directly, before its siblings. The
                // recursion ends because each call starts beyond the child's tier.
                AppendDescendants(*child, numbers);
            }
        }
    }
}
