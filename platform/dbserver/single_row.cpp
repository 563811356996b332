#include "platform/dbserver/single_row.h"

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <sqlite3.h>

namespace platform::dbserver {

namespace {

// The rows an aggregate call has seen and the value of the first.
struct SingleRow {
    sqlite3_int64 rows;
    sqlite3_value* value;
};

ServerError MoreThanOneRow(NumberDialect dialect) {
    if (dialect == NumberDialect::Oracle)
        return ServerError(ErrorKind::Other,
                           "ORA-01427: single-row subquery returns more than one row", 1427);
    return ServerError(ErrorKind::Other,
                       "Subquery returned more than 1 value. This is not permitted when the "
                       "subquery follows =, !=, <, <= , >, >= or when the subquery is used as an "
                       "expression.",
                       512);
}

template <NumberDialect dialect>
void SingleRowStep(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(context, sizeof(SingleRow)));
    if (!state)
        return sqlite3_result_error_nomem(context);
    if (++state->rows > 1)
        return FailFunction(context, MoreThanOneRow(dialect));
    state->value = sqlite3_value_dup(argv[0]);
    if (!state->value)
        sqlite3_result_error_nomem(context);
}

void SingleRowFinal(sqlite3_context* context) {
    auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(context, 0));
    if (!state || !state->value)
        return sqlite3_result_null(context);
    if (state->rows == 1)
        sqlite3_result_value(context, state->value);
    sqlite3_value_free(state->value);
}

bool IsOperatorSymbol(const Token& token) {
    return IsOneOf(token.text, {"=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>", "+", "-", "*",
                                "/", "%", "||", "&", "|", "^"});
}

// The "(" that encloses item i, or kNoItem when none does.
size_t EnclosingGroup(const StatementItems& items, size_t i) {
    size_t depth = 0;
    for (size_t k = i; k-- > 0;) {
        if (items.IsSymbol(k, kNoItem, ")"))
            ++depth;
        else if (items.IsSymbol(k, kNoItem, "(")) {
            if (depth == 0)
                return k;
            --depth;
        }
    }
    return kNoItem;
}

} // namespace

void AttachSingleRowFunction(ServerConnection& connection, NumberDialect dialect) {
    if (sqlite3_create_function_v2(connection.handle(), "vtl_single_row", 1,
                                   SQLITE_UTF8 | SQLITE_INNOCUOUS, &connection, nullptr,
                                   dialect == NumberDialect::Oracle
                                       ? SingleRowStep<NumberDialect::Oracle>
                                       : SingleRowStep<NumberDialect::MSSql>,
                                   SingleRowFinal, nullptr) != SQLITE_OK)
        connection.ThrowSqliteError();
}

bool StandsForOneValue(const StatementItems& items, size_t open,
                       const std::function<bool(size_t)>& keyword_at) {
    if (open == 0)
        return false;
    const size_t before = open - 1;
    const Token& token = items.At(before);
    if (token.kind == TokenKind::Symbol) {
        if (IsOperatorSymbol(token))
            return true;
        const bool comma = token.Is(",");
        if (!comma && !token.Is("("))
            return false;
        // The group it is a member of: a function's arguments, a row of VALUES, a list of IN
        // (each member one value), or a parenthesized value; at the top, a select list or an
        // ORDER BY or GROUP BY list.
        const size_t group = comma ? EnclosingGroup(items, before) : before;
        size_t clause = comma ? before : kNoItem;
        if (comma) {
            // The clause of the list at the top of the group (or of the statement).
            size_t depth = 0;
            for (size_t k = before; k-- > (group == kNoItem ? 0 : group + 1);) {
                if (items.IsSymbol(k, kNoItem, ")"))
                    ++depth;
                else if (items.IsSymbol(k, kNoItem, "(") && depth > 0)
                    --depth;
                else if (depth == 0 && items.At(k).kind == TokenKind::Word &&
                         IsOneOf(items.At(k).text, {"SELECT", "FROM", "BY", "SET", "JOIN", "VALUES",
                                                    "WHERE", "ON", "USING", "INTO"})) {
                    clause = k;
                    break;
                }
            }
            if (clause != before)
                return IsOneOf(items.At(clause).text, {"SELECT", "BY"});
        }
        if (group == kNoItem || group == 0)
            return false;
        const Token& head = items.At(group - 1);
        if (head.kind == TokenKind::Word) {
            if (head.Is("VALUES") || head.Is("IN"))
                return true; // a member of a row or of a list, the first one too
            if (!keyword_at(group - 1) ||
                IsOneOf(head.text, {"CAST", "CONVERT", "LEFT", "RIGHT", "NULLIF", "COALESCE"}))
                return true; // a function's argument
        }
        // A parenthesized value: as the group itself stands.
        return !comma && StandsForOneValue(items, group, keyword_at);
    }
    if (token.kind != TokenKind::Word)
        return false;
    return IsOneOf(token.text,
                   {"THEN", "ELSE", "WHEN", "CASE", "SELECT", "DISTINCT", "BY", "BETWEEN", "AND",
                    "OR", "NOT", "WHERE", "ON", "HAVING", "LIKE", "ESCAPE", "RETURN"});
}

std::string SingleRowQuery(const std::string& query) {
    return "WITH vtl_single(vtl_value) AS (" + query +
           ") SELECT vtl_single_row(vtl_value) FROM vtl_single";
}

} // namespace platform::dbserver
