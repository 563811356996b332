#pragma once
// The statements of an SQL script file as "___ExecuteSQL" runs them, and the form in which it and
// "___YRQCmd" hand one statement to the database. Plain functions; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace builtins {

// The statements of a script text. Lines end at LF, CR, form feed or the character 0x1A; a line
// whose first non-blank characters are "go" (either case, so "gone" too) separates statements and
// is dropped whole; the text after the last such line is the last statement. Each statement is
// its lines joined by LF, without blank-like characters (codes 1 to 32) at either end; empty ones
// are left out. The text ends at its first NUL, as a text read from a file does.
std::vector<std::string> SplitSqlScript(std::string_view script);

// The statement without blank-like characters at either end and without one pair of enclosing
// quotes (the same " or ' at both ends); a quote at one end only stays.
std::string StatementText(std::string_view statement);

} // namespace builtins
