// Configuration::PurgeProfile: deletes a component's subtree from the table for the profiles
// that inherit from a layer's profile, and from the session's layers of those profiles. The
// server's purge takes at most 255 characters of profile list, so a longer list is sent in
// several calls, each cut at a comma.
#include "configuration/configuration.h"

#include "base/hresult_check.h"
#include "configuration/config_component.h"
#include "configuration/configuration_lock.h"
#include "database/configuration_commands.h"
#include "platform/ado/connection.h"

#include <string>
#include <vector>

namespace {

// The longest path and profile list the purge procedure takes.
constexpr std::size_t kMaxParameterLength = 255;

// The numbers in groups whose comma-joined text fits the procedure's parameter.
std::vector<std::vector<int>> SplitForPurge(const std::vector<int>& numbers) {
    std::vector<std::vector<int>> groups;
    std::size_t length = 0;
    for (const int number : numbers) {
        const std::size_t digits = std::to_string(number).size();
        if (groups.empty() || length + 1 + digits > kMaxParameterLength) {
            groups.emplace_back();
            length = digits;
        } else {
            length += 1 + digits;
        }
        groups.back().push_back(number);
    }
    return groups;
}

} // namespace

bool Configuration::PurgeProfile(CConfigComponent* component, bool loadedLayersOnly, int layer) {
    if (!m_profileLayers.IsValidLayer(layer))
        return false;
    configuration::ConfigurationLock lock(&m_lock);
    CConfigComponent* parent = component->GetParent();
    if (!parent)
        return false;
    const std::string path = component->GetFullPathName();
    // A longer path would reach the server cut and name another component.
    if (path.size() > kMaxParameterLength)
        return false;
    std::vector<int> below;
    m_profileManager.CollectDescendants(
        m_profileManager.GetProfileName(m_profileLayers.GetProfile(layer)), below);
    std::vector<int> loadedLayers;
    std::vector<int> purged;
    for (const int profile : below) {
        const int found = m_profileLayers.FindLayer(profile);
        if (found >= 0)
            loadedLayers.push_back(found);
        if (!loadedLayersOnly || found >= 0)
            purged.push_back(profile);
    }

    _ConnectionPtr connection;
    HResultCheck hr;
    hr = connection.CreateInstance("ADODB.Connection");
    hr = connection->put_CommandTimeout(m_commandTimeout);
    hr =
        connection->raw_Open(m_connectionString, CComBSTR(u""), CComBSTR(u""), adOptionUnspecified);
    CPurgeComannd purge(m_tableName);
    purge.Prepare(connection);
    bool deleted = false;
    for (const std::vector<int>& group : SplitForPurge(purged))
        deleted = purge.Execute(path, group) != 0 || deleted;
    if (!deleted)
        return false;
    // The component may go away with its last layer: only its name is used from here on.
    const std::string name = component->GetName();
    for (const int loaded : loadedLayers)
        parent->RemoveChild(name, loaded, nullptr);
    return true;
}
