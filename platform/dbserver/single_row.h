#pragma once
// A subquery that stands for one value (beside a comparison or an operator, in a select list, a
// function's argument, a THEN or an assignment) answers with its one row, NULL for none, and
// fails the statement for more, as the servers fail it (MS SQL 512, Oracle ORA-01427): the
// translators write it as a query of vtl_single_row over the subquery's rows, and
// AttachSingleRowFunction registers that aggregate per connection (a call runs on the
// connection's thread).

#include "platform/dbserver/expression_types.h"
#include "platform/dbserver/statement_items.h"

#include <string>

namespace platform::dbserver {

class ServerConnection;

void AttachSingleRowFunction(ServerConnection& connection, NumberDialect dialect);

// Whether the parenthesized query whose "(" is item open stands for one value: the operand of a
// comparison, an operator, THEN, ELSE, WHEN or a select list, the argument of a function, a
// value of VALUES; not the query of IN, EXISTS, ANY, ALL or SOME, nor a derived table of FROM or
// JOIN. keyword_at tells the dialect's keywords (a function name is none).
bool StandsForOneValue(const StatementItems& items, size_t open,
                       const std::function<bool(size_t)>& keyword_at);

// The translated subquery query (its text without the parentheses) as the query that answers
// its one value through vtl_single_row.
std::string SingleRowQuery(const std::string& query);

} // namespace platform::dbserver
