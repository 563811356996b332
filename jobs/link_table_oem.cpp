// The relationship rules of the OEM extension module in the link tables: read once per process,
// then appended by every link table after the relationships of RELATIONSHIP_TYPE.
#include "jobs/link_table.h"

#include "base/error_log.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kMaxOemEntries = 20;

using OemRule = std::array<std::u16string, 3>; // relationship id, parent type, child type

// The process's OEM rules: written once under g_oemRulesRead, read only afterwards.
std::once_flag g_oemRulesRead;
std::vector<OemRule> g_oemRules;

int EntriesOf(const OemRule& rule) {
    return rule[1] == rule[2] ? 1 : 2;
}

// Reads the rules of the role's OEM module, up to its count or the first rule it does not
// deliver; the words are taken at once, as the next call overwrites them.
void ReadOemRules(IApplicationRole* role) {
    if (role == nullptr)
        return;
    const std::int32_t count = role->GetOemRelationshipCount();
    int entries = 0;
    for (std::int32_t index = 0; index < count; ++index) {
        const char* id = nullptr;
        const char* parentType = nullptr;
        const char* childType = nullptr;
        if (role->GetOemRelationship(index, &id, &parentType, &childType) != 0)
            break;
        OemRule rule{platform::com::AnsiToWide(id), platform::com::AnsiToWide(parentType),
                     platform::com::AnsiToWide(childType)};
        entries += EntriesOf(rule);
        if (entries > kMaxOemEntries) {
            errplog(1, "max. RelationshipID overflow; additional RelationshipIDs ignored!");
            break;
        }
        g_oemRules.push_back(std::move(rule));
    }
}

} // namespace

void LinkTable::LoadOemRelationships() {
    std::call_once(g_oemRulesRead, [this] {
        ReadOemRules(m_session != nullptr ? m_session->GetApplicationRole() : nullptr);
    });
    if (g_oemRules.empty())
        return;
    int count = 0;
    while (m_entries[count].id)
        ++count;
    int added = 0;
    for (const OemRule& rule : g_oemRules)
        added += EntriesOf(rule);
    // The entries after the last filled one stay empty: the first is the terminator.
    RelationshipTypeArray entries = std::make_unique<RelationshipTypeEntry[]>(count + added + 1);
    std::move(m_entries.get(), m_entries.get() + count, entries.get());
    for (const OemRule& rule : g_oemRules)
        count += FillRelationship(&entries[count], rule[0], rule[1], rule[2],
                                  kDefaultRelationshipTable, nullptr, nullptr);
    m_entries = std::move(entries);
}
