#pragma once
// The criteria texts of a selection: a field condition or a free condition joined to the
// criteria with AND or OR, and the check that criteria stay inside the parentheses the query
// puts them in, read as the database of a personality reads them. Pure functions; any thread.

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
// How a database personality reads the quotes of a text: MS SQL quotes names with double
// quotes and square brackets, Oracle with double quotes only; both quote texts with single
// quotes.
enum class CriteriaReading { MSSql, Oracle };

// Whether the criteria stay inside the parentheses the query puts them in, read as the
// personality's database reads them (platform/dbserver's tokenizer): no ";", no comment, no ")"
// without its "(", no unclosed "(", no unclosed text, name or comment, and no quote that the
// personality does not quote with but the database underneath might (a backquote anywhere; a
// square bracket on Oracle). The text is taken in the ANSI code page, as the query is sent.
bool CriteriaStayEnclosed(std::string_view criteria, CriteriaReading reading);
bool CriteriaStayEnclosed(std::u16string_view criteria, CriteriaReading reading);
// The same under every personality: only criteria that stay enclosed under both pass.
bool CriteriaStayEnclosed(std::u16string_view criteria);

} // namespace dataobjects
