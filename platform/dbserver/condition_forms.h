#pragma once
// Neither server has a boolean value: a condition (WHERE, HAVING, a join's ON, a searched CASE's
// WHEN, the operands of NOT, AND and OR) must be a predicate (a comparison, IN, BETWEEN, LIKE,
// IS [NOT] NULL, EXISTS, or NOT/AND/OR of predicates), and a predicate is no value of a select
// list. The engine takes both with its own meaning (a number as true when not zero, a comparison
// as 0 or 1), so that WHERE ID would hold for every row the server's text never names. Pure; any
// thread.

#include "platform/dbserver/expression_types.h"

namespace platform::dbserver {

class StatementItems;

// Refuses, with the server's error, a value where a condition is wanted (MS SQL 4145, Oracle
// ORA-00920) and a predicate in a select list (MS SQL 102, Oracle ORA-00923). Throws
// ServerError.
void RefuseValueConditions(const StatementItems& items, NumberDialect dialect);

} // namespace platform::dbserver
