// The session's groups: the texts of ACTIVE_GROUP, ALL_GROUPS and ADDITIONAL_GROUPS, and the group
// set the login fills from ALL_GROUPS, which rights and conditions ask by name.
#include "session/vantrel_user.h"

#include "base/ansi_case.h"
#include "base/text_scan.h"

#include <cstring>

namespace {

// A part of a group list in the group set's form: without surrounding blank-like characters,
// upper-cased; empty when nothing is left.
std::string GroupName(const char* begin, std::size_t length) {
    std::string name(begin, length);
    trim(name.data(), name.c_str());
    name.resize(std::strlen(name.c_str()));
    base::ansi_upper(name);
    return name;
}

} // namespace

std::string CVANTRELUser::GetActiveGroupText() const {
    return GetEnvString("ACTIVE_GROUP");
}

std::string CVANTRELUser::GetAllGroupsText() const {
    return GetEnvString("ALL_GROUPS");
}

std::string CVANTRELUser::GetAdditionalGroupsText() const {
    return GetEnvString("ADDITIONAL_GROUPS");
}

bool CVANTRELUser::IsAdministrator() const {
    return GetAllGroupsText().find("ADMINISTRATORS") != std::string::npos;
}

int CVANTRELUser::GetAllGroupsList(std::vector<std::string>& groups) const {
    const std::string all = GetAllGroupsText();
    if (all.empty())
        return static_cast<int>(groups.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = all.find('.', start);
        groups.push_back(all.substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return static_cast<int>(groups.size());
}

void CVANTRELUser::LoadGroups() {
    m_groups.clear();
    std::string all = GetAllGroupsText();
    char* cursor = all.data();
    while (char* part = getnexttoken(&cursor, ",.;")) {
        // A quoted name behind blanks keeps its quotes through the split; they go here.
        part = unquote(trim(part, part));
        std::string name = GroupName(part, std::strlen(part));
        if (!name.empty())
            m_groups.insert(std::move(name));
    }
}

bool CVANTRELUser::IsInGroup(const char* names) const {
    if (names == nullptr)
        return false;
    const char* p = names;
    while (*p != '\0') {
        const std::size_t length = std::strcspn(p, ",.; ");
        const std::string name = GroupName(p, length);
        if (!name.empty() && m_groups.count(name) != 0)
            return true;
        p += length;
        if (*p != '\0')
            ++p;
    }
    return false;
}
