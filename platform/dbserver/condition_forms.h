#pragma once
// Neither server has a boolean value: a condition (WHERE, HAVING, a join's ON, a searched CASE's
// WHEN, the operands of NOT, AND and OR) must be a predicate (a comparison, IN, BETWEEN, LIKE,
// IS [NOT] NULL, EXISTS, or NOT/AND/OR of predicates), and a predicate is no value (of a select
// list, an argument, an operand of arithmetic, ...). The engine takes both with its own meaning
// (a number as true when not zero, a comparison as 0 or 1), so that WHERE ID would hold for every
// row the server's text never names. Pure; any thread.

#include "platform/dbserver/expression_types.h"
#include "platform/dbserver/statement_items.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::dbserver {

// Refuses, with the server's error, a value where a condition is wanted (MS SQL 4145, Oracle
// ORA-00920) and a predicate where a value is wanted: in a select list, an argument, a grouped
// operand of arithmetic, a list's value, an UPDATE's assigned value, a value of VALUES, an item of
// ORDER BY or GROUP BY, a CASE's operand or result (MS SQL 102 near the operator, 156 near a
// keyword; Oracle ORA-00923, ORA-00907, ORA-00933, ORA-00917, ORA-00905 by the place). MS SQL's
// name = value in a select list names its column and is no predicate. Throws ServerError.
void RefuseValueConditions(const StatementItems& items, NumberDialect dialect);

// MS SQL's select list item name = value (a plain name before the =) written as value AS name;
// none where the statement has no such item. Throws ServerError for unbalanced parentheses.
std::optional<std::string> WithNamedColumnsAsAliases(std::string_view statement,
                                                     const ParenthesisErrors& errors);

} // namespace platform::dbserver
