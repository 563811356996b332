#include "dataobjects/selection_query.h"

#include "base/trimmed_text.h"

#include <cctype>
#include <string_view>
#include <utility>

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

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool WordAt(const std::string& text, size_t at, std::string_view word) {
    if (at + word.size() > text.size() || (at > 0 && IsWordChar(text[at - 1])))
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return at + word.size() == text.size() || !IsWordChar(text[at + word.size()]);
}

// The position of the criteria's last "ORDER BY" outside parentheses and quotes, and where its
// keys begin; npos when there is none.
std::pair<size_t, size_t> FindTrailingOrderBy(const std::string& criteria) {
    std::pair<size_t, size_t> found{std::string::npos, std::string::npos};
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < criteria.size(); ++i) {
        const char c = criteria[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && WordAt(criteria, i, "ORDER")) {
            size_t by = i + 5;
            while (by < criteria.size() && std::isspace(static_cast<unsigned char>(criteria[by])))
                ++by;
            if (by > i + 5 && WordAt(criteria, by, "BY"))
                found = {i, by + 2};
        }
    }
    return found;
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
    // A criterion may end in its own ORDER BY. Inside the parentheses behind the rights clause,
    // or before the sort's ORDER BY, it would break the query: it moves to the end, its keys
    // after the sort's.
    const auto [orderBy, keysAt] = FindTrailingOrderBy(input.criteria);
    const std::string orderKeys =
        orderBy == std::string::npos ? "" : base::TrimmedText(input.criteria.substr(keysAt));
    const bool moveOrderBy = !orderKeys.empty() && (input.rightsCheck || sorted);
    const std::string criteria =
        moveOrderBy ? base::TrimmedText(input.criteria.substr(0, orderBy)) : input.criteria;
    std::string condition = " FROM " + input.viewName;
    if (input.rightsCheck)
        condition += " e WHERE " + input.rightsClause;
    if (!criteria.empty())
        condition += (input.rightsCheck ? " AND (" + criteria + ")" : " WHERE\t " + criteria);
    texts.select += condition;
    texts.count += condition;
    if (sorted) {
        texts.select += " ORDER BY " + input.sortText;
        texts.sortOrder = input.sortText.find(" DESC") != std::string::npos ? 2 : 1;
        if (moveOrderBy)
            texts.select += ", " + orderKeys;
    } else if (moveOrderBy) {
        texts.select += " ORDER BY " + orderKeys;
    }
    if (!moveOrderBy && !input.rightsCheck && orderBy != std::string::npos)
        texts.count.erase(texts.count.size() - (input.criteria.size() - orderBy));
    texts.cacheKey = input.viewName + " " + input.criteria + input.sortText;
    CutTrailingDirection(texts.cacheKey, " ASC");
    CutTrailingDirection(texts.cacheKey, " DESC");
    return texts;
}

} // namespace dataobjects
