#pragma once
// Keeps password values out of the database trace: in the statements of a trace text, every value
// written to a password column or compared with one is shown as "***". Pure functions of the
// text, any thread.

#include <string>
#include <string_view>

namespace database {

// True when the column name holds "PASSWORD" in any letter case (qualified and bracketed names
// too).
bool IsPasswordColumn(std::string_view name);

// The text with the values of password columns written as "***": the value after "=", "<>" or
// "!=" that follows such a column's name (the assignments and the conditions of a statement), and
// the value of such a column in the value lists of "INSERT INTO name (columns) VALUES (values)".
// A value runs to the next "," or ";" or closing parenthesis of its level, or to WHERE, AND, OR
// and the like; NULL stays as it is. Statements quoted inside a text literal, as a staged
// statement is, are masked in the same way. A text without "PASSWORD" comes back unchanged.
std::string MaskPasswordValues(std::string_view text);

} // namespace database
