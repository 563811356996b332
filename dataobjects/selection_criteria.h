#pragma once
// The criteria texts of a selection: a field condition or a free condition joined to the
// criteria with AND or OR, and the check that criteria stay inside the parentheses the query
// puts them in. Pure functions over 16-bit texts; any thread.

#include <string>
#include <string_view>

namespace dataobjects {

// Appends "field operator value" to criteria, after joiner (" AND " or " OR ") when criteria is
// not empty. A numeric field's value has its first comma read as the decimal point; an empty
// value makes the condition "field IS NULL". The value is not quoted.
void AppendFieldCriterium(std::u16string& criteria, std::u16string_view field, std::u16string value,
                          std::u16string op, bool numeric, std::u16string_view joiner);
// Appends a free condition with AND: a text ending in "=" becomes "... IS NULL"; criteria with
// an OR outside parentheses are put in parentheses first. An empty text changes nothing.
void AppendAndCriterium(std::u16string& criteria, std::u16string text);
// Appends a free condition with OR: criteria become "( criteria ) OR text". An empty text
// changes nothing.
void AppendOrCriterium(std::u16string& criteria, std::u16string_view text);
// Whether the criteria, read as SQL outside quoted texts and quoted names ('...' and "...", a
// doubled quote standing for one), hold no ";", "--" or "/*", no ")" without its "(", no
// unclosed "(" and no unclosed quote: such criteria cannot end the condition they are put in.
bool CriteriaStayEnclosed(std::u16string_view criteria);

} // namespace dataobjects
