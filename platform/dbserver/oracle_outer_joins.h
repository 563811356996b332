#pragma once
// Oracle's outer joins written with (+): in a query whose FROM lists its tables by commas and
// whose WHERE joins its conditions by AND, each table whose columns carry (+) becomes a
// LEFT JOIN of that table ON the conditions that mark it (their (+) taken out), after the other
// tables; the other conditions stay the WHERE. Every query of a statement is rewritten so.
// Refused as "cannot handle": (+) in a condition joined by OR, beside an ANSI JOIN, after a
// column without its table's name or alias, on the columns of two tables in one condition, or
// on every table of the FROM list. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace platform::dbserver {

// The statement with its (+) joins written as LEFT JOINs; none when it holds no (+).
std::optional<std::string> WithAnsiOuterJoins(std::string_view statement);

} // namespace platform::dbserver
