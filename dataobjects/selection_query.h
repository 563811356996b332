#pragma once
// The texts a selection's query is made of: the read-rights clause over the view aliased e, and
// the select text, count text and cache key built from the folder's view, key fields, sort text
// and criteria. Pure functions; any thread.

#include <optional>
#include <string>
#include <vector>

namespace dataobjects {

// What the read-rights clause is built from: the user id, the user's groups (none when the
// session has no group list at all), the dialect's conditions that rights bit 20 (everybody), 0
// (owner) and 10 (group) of e.RIGHTS is set, and the two switches.
struct ReadRightsInput {
    std::string userId;
    std::optional<std::vector<std::string>> groups;
    std::string worldBit;
    std::string ownerBit;
    std::string groupBit;
    bool withWorldGroup = false;
    bool ownerWithCase = false;
};

// The clause: readable by everybody (restricted to the user's groups when the view has
// WORLD_GROUP and it is set), by the owner, by the owner group, or without rights. Values are
// SQL literals with their quotes doubled; without a group list both group conditions are never
// true.
std::string BuildReadRightsClause(const ReadRightsInput& input);

// What DoUpdate builds its texts from (code page 1252 texts).
struct SelectionQueryInput {
    std::string keyList; // the key field names joined by ","
    std::string viewName;
    std::string sortText;   // the sort field and its direction, or empty
    std::string sortColumn; // the sort field alone
    std::string criteria;   // empty: no condition
    bool rightsCheck = false;
    std::string rightsClause;
};

struct SelectionQueryTexts {
    std::string select;
    // The same condition under "SELECT COUNT(*) ", cut before an "ORDER BY".
    std::string count;
    // The view, a blank, the criteria and the sort text without its trailing direction.
    std::string cacheKey;
    // 2 when the sort text holds " DESC", 1 for another sort text, 0 without one.
    int sortOrder = 0;
};

SelectionQueryTexts BuildSelectionQuery(const SelectionQueryInput& input);

} // namespace dataobjects
