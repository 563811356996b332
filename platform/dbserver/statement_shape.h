#pragma once
// The shape of a translated statement: its literals lifted into ? markers with their values, so
// that statements differing only in their values share one prepared statement (what a server
// calls simple parameterization). Only what a bound value reads exactly as its literal is lifted:
// texts, integers of up to 18 digits and whole decimals such as 1.00000 (as REAL), in one INSERT,
// UPDATE or DELETE without markers of its own, result columns, ORDER BY, GROUP BY, CAST,
// comments or blob literals; in one SELECT so made, only from its outermost WHERE on, when no
// other query follows it there. Pure functions; any thread.

#include "platform/dbserver/sql_value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dbserver {

struct StatementShape {
    std::string sql;                // the statement with ? in place of each lifted literal
    std::vector<SqlValue> literals; // the lifted values, in the order of their markers
    bool reads = false;             // a SELECT: a query that returns rows
    // A word other than IN, AND, OR, NOT or WHERE stands before a parenthesis: a function call or
    // a column list, whose literals a translation may read for what they are, not as values.
    bool calls = false;
};

// The shape of a statement in SQLite's terms (or of a client's text, whose literals a translation
// passes on as they stand), or none when nothing may be lifted from it.
std::optional<StatementShape> LiftLiterals(std::string_view sql);

} // namespace platform::dbserver
