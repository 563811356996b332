#include "dataobjects/selection_query.h"

namespace dataobjects {
namespace {

// An SQL text literal of the value, its single quotes doubled.
std::string Literal(const std::string& value) {
    std::string literal = "'";
    for (char c : value) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    return literal + "'";
}

// "<column> IN ( 'a', 'b' )", or a condition that is never true without a group list.
std::string InGroups(const std::string& column, const ReadRightsInput& input) {
    if (!input.groups)
        return "1 = 0";
    std::string list;
    for (const std::string& group : *input.groups)
        list += (list.empty() ? "" : ", ") + Literal(group);
    return column + " IN ( " + list + " )";
}

// Cuts the suffix when its first occurrence in text is at the very end.
void CutTrailingDirection(std::string& text, const std::string& suffix) {
    const size_t at = text.find(suffix);
    if (at != std::string::npos && at + suffix.size() == text.size())
        text.erase(at);
}

} // namespace

std::string BuildReadRightsClause(const ReadRightsInput& input) {
    std::string clause = "(";
    if (input.withWorldGroup)
        clause += " ( ((" + InGroups("e.WORLD_GROUP", input) +
                  ") OR (e.WORLD_GROUP IS NULL)) AND (" + input.worldBit + " ) )";
    else
        clause += input.worldBit;
    if (input.ownerWithCase)
        clause += " OR( ( e.OWNER = " + Literal(input.userId) + " ) AND (" + input.ownerBit + ") )";
    else
        clause += " OR( ( UPPER(e.OWNER) = UPPER(" + Literal(input.userId) + ") ) AND (" +
                  input.ownerBit + ") )";
    clause += " OR( (" + InGroups("e.OWNER_GROUP", input) + ") AND (" + input.groupBit + " ) )";
    return clause + " OR e.RIGHTS IS NULL)";
}

SelectionQueryTexts BuildSelectionQuery(const SelectionQueryInput& input) {
    SelectionQueryTexts texts;
    texts.select = "SELECT " + input.keyList;
    texts.count = "SELECT COUNT(*) ";
    const bool sorted = !input.sortText.empty();
    if (sorted &&
        ("," + input.keyList + ",").find("," + input.sortColumn + ",") == std::string::npos)
        texts.select += "," + input.sortColumn;
    std::string condition = " FROM " + input.viewName;
    if (input.rightsCheck)
        condition += " e WHERE " + input.rightsClause;
    if (!input.criteria.empty())
        condition +=
            (input.rightsCheck ? " AND (" + input.criteria + ")" : " WHERE\t " + input.criteria);
    texts.select += condition;
    texts.count += condition;
    if (sorted) {
        texts.select += " ORDER BY " + input.sortText;
        texts.sortOrder = input.sortText.find(" DESC") != std::string::npos ? 2 : 1;
    }
    const size_t orderBy = texts.count.find("ORDER BY");
    if (orderBy != std::string::npos)
        texts.count.erase(orderBy);
    texts.cacheKey = input.viewName + " " + input.criteria + input.sortText;
    CutTrailingDirection(texts.cacheKey, " ASC");
    CutTrailingDirection(texts.cacheKey, " DESC");
    return texts;
}

} // namespace dataobjects
