// The MS SQL translator's statement forms: TOP and SET ROWCOUNT as limits, WITH TIES, UPDATE
// ... FROM and DELETE ... FROM as SQLite takes them, query hints and a procedure called by name.
#include "platform/dbserver/mssql_translator_internal.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/checked_math.h"
#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/column_type_limits.h"
#include "platform/dbserver/comparison_types.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/key_columns.h"
#include "platform/dbserver/or_chains.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/statement_items.h"
#include "platform/dbserver/statement_limits.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::dbserver::mssql_translation {

// Tells whether the SELECT at select belongs to a UNION, INTERSECT or EXCEPT: as a later member,
// with the operator (or the operator and ALL) directly before it, or as an earlier one, with an
// operator found further on.
bool Translator::InCompound(size_t begin, size_t select, size_t end) const {
    const auto compound = [&](size_t k) {
        return IsWord(k, end, "UNION") || IsWord(k, end, "INTERSECT") || IsWord(k, end, "EXCEPT");
    };
    // The comparisons with begin come first so that select - 1 and select - 2 stay inside the
    // range. In UNION ALL SELECT the ALL is at select - 1 and the UNION at select - 2.
    if (select > begin && (compound(select - 1) || (IsWord(select - 1, end, "ALL") &&
                                                    select - 1 > begin && compound(select - 2))))
        return true;
    for (size_t k = select; k < end; k = Skip(k)) {
        if (compound(k))
            return true;
    }
    return false;
}

// Builds the query whose vtl_rank column AppendLimit compares with n: the same select list and
// tables, with the ORDER BY moved into rank(). Rows with equal keys share a rank, so the keys 10,
// 20, 20, 30 get the ranks 1, 2, 2, 4.
std::string Translator::TiesQuery(size_t list, size_t end, bool distinct) const {
    size_t from = kNoItem;
    size_t order = kNoItem;
    for (size_t k = list; k < end && order == kNoItem; k = Skip(k)) {
        if (from == kNoItem && IsWord(k, end, "FROM"))
            from = k;
        if (IsWord(k, end, "ORDER") && IsWord(k + 1, end, "BY"))
            order = k;
    }
    if (order == kNoItem)
        throw ServerError(ErrorKind::Syntax,
                          "The TOP N WITH TIES clause is not allowed without a corresponding "
                          "ORDER BY clause.",
                          1062);
    // rank() numbers the rows before DISTINCT drops duplicates. The values 10, 10, 20 would get
    // the ranks 1, 1, 3, and a limit of 2 would find one distinct row where two are wanted.
    if (distinct)
        Refuse("SELECT DISTINCT TOP n WITH TIES");
    // Without a FROM the select list runs up to the ORDER BY, and the range from FROM to ORDER BY
    // written below is empty.
    if (from == kNoItem)
        from = order;
    return "SELECT" + Range(list, from) + ", rank() OVER (" + WindowOrder(list, from, order, end) +
           ") AS vtl_rank" + Range(from, order);
}

// Writes the ORDER BY for the OVER clause. SQLite lets a statement's ORDER BY name a select item
// by alias or position, but inside OVER an alias is unknown and a number is a constant, so such
// keys are replaced by the item's expression: for "a + b AS s", ORDER BY s DESC becomes ORDER BY
// (a + b) DESC.
std::string Translator::WindowOrder(size_t list, size_t from, size_t order, size_t end) const {
    const auto items = Split(list, from);
    // The end of the expression of a select item [begin, stop) (before its alias).
    const auto expression_end = [&](size_t begin, size_t stop) {
        // At least one token must stand before AS, hence the three tokens.
        if (stop >= begin + 3 && IsWord(stop - 2, stop, "AS") && At(stop - 1).IsName())
            return stop - 2;
        // An alias without AS: a name directly behind something that ends an operand. "price
        // total" ends before total, while "t.price" and "a + b" stay whole because a dot or an
        // operator stands before the last name.
        if (stop >= begin + 2 && At(stop - 1).IsName() && !Keyword(stop - 1) &&
            (At(stop - 2).IsName() || At(stop - 2).Is(")") ||
             At(stop - 2).kind == TokenKind::Number || IsTextLiteral(stop - 2, stop)) &&
            !IsSymbol(stop - 2, stop, "."))
            return stop - 1;
        return stop;
    };
    std::string keys;
    bool substituted = false;
    for (const auto& [begin, stop] : Split(order + 2, end)) {
        size_t key_end = stop;
        // The direction is kept out of the key, so that "s DESC" is still seen as the one name s,
        // and is put back behind the substituted expression.
        if (key_end > begin &&
            (IsWord(key_end - 1, stop, "ASC") || IsWord(key_end - 1, stop, "DESC")))
            --key_end;
        // items.size() stands for "no select item found" through the rest of the loop body.
        size_t item = items.size();
        // Fewer than six digits keep std::stoul far from overflow; a longer number is treated as
        // an ordinary expression.
        if (key_end == begin + 1 && At(begin).kind == TokenKind::Number &&
            At(begin).text.find_first_not_of("0123456789") == std::string_view::npos &&
            At(begin).text.size() < 6) {
            const size_t position = std::stoul(std::string(At(begin).text));
            // Positions count from 1. With three items, 2 gives index 1, while 0 and 4 give 3,
            // which means no item, and the key is then written as it stands.
            item = position >= 1 && position <= items.size() ? position - 1 : items.size();
        } else if (key_end == begin + 1 && At(begin).IsName()) {
            for (size_t k = 0; k < items.size() && item == items.size(); ++k) {
                const auto [item_begin, item_stop] = items[k];
                const size_t expression = expression_end(item_begin, item_stop);
                // expression_end returns the item's own end when there is no alias, so a shorter
                // expression proves that the last token is one. The first item with a matching
                // alias wins.
                if (expression < item_stop &&
                    SameName(NameOf(At(item_stop - 1)), NameOf(At(begin))))
                    item = k;
            }
        }
        keys += keys.empty() ? " ORDER BY" : ",";
        if (item == items.size()) {
            keys += Range(begin, stop);
            continue;
        }
        substituted = true;
        keys += " (" +
                Range(items[item].first, expression_end(items[item].first, items[item].second)) +
                ")" + Range(key_end, stop);
    }
    // With nothing substituted the original text is returned, its spacing included.
    return substituted ? keys : Range(order, end);
}

// Reads the TOP clause at top into limit and returns the index behind it. "TOP (5) PERCENT WITH
// TIES" from index 0 closes its parenthesis at 3, passes PERCENT at 4 and returns 7. With select
// false, the form for UPDATE and DELETE, a count needs parentheses and WITH TIES is not read.
size_t Translator::Top(size_t top, size_t end, RowLimit& limit, bool select) const {
    size_t next = top + 1;
    if (IsSymbol(next, end, "(")) {
        const size_t close = Match(next);
        limit.count = "(" + Range(next + 1, close) + ")";
        next = close + 1;
    } else if (select && next < end && At(next).kind == TokenKind::Number) {
        limit.count = At(next).text;
        ++next;
    } else {
        // The message names the token that stands where the count should be, or TOP itself when
        // the range ends there.
        throw ServerError(ErrorKind::Syntax,
                          "Incorrect syntax near '" +
                              std::string(next < end ? At(next).text : At(top).text) + "'.",
                          102);
    }
    if (IsWord(next, end, "PERCENT")) {
        limit.percent = true;
        ++next;
    }
    if (select && IsWord(next, end, "WITH") && IsWord(next + 1, end, "TIES")) {
        limit.ties = true;
        next += 2;
    }
    return next;
}

// Gives the expression for LIMIT. The query is used for a percentage alone, whose number of rows
// is known only by counting that query's rows when the statement runs.
std::string Translator::RowCount(const RowLimit& limit, const std::string& query) {
    if (!limit.percent)
        return "vtl_top_rows(" + limit.count + ")";
    // Adding the comparison rounds a fraction up, as the server does: 10 rows at 25 percent give x
    // = 2.5, so 2 + 1 = 3 rows; at 20 percent x is 2.0, the comparison is 0 and 2 rows remain.
    // Dividing by 100.0 keeps the fraction that this needs.
    return "(SELECT CAST(x AS INTEGER) + (x > CAST(x AS INTEGER)) FROM (SELECT count(*) * "
           "vtl_top_percent(" +
           limit.count + ") / 100.0 AS x FROM (" + query + ")))";
}

// Has to run when the query's text is complete in out and before any LIMIT is added, since a
// percentage counts the rows of that very text.
void Translator::AppendLimit(const RowLimit& limit, std::string& out) {
    if (limit.count.empty())
        return;
    // limit.select is the offset in out at which the limited query starts, so text written before
    // it stays out of the count.
    const std::string rows = RowCount(limit, out.substr(limit.select));
    if (!limit.ties) {
        out += " LIMIT " + rows;
        return;
    }
    // Counts the rows up to rank n instead of taking n. With the ranks 1, 2, 2, 4 and TOP 2, three
    // rows have a rank of at most 2, and the limit becomes 3.
    out +=
        " LIMIT (SELECT count(*) FROM (" + limit.ties_query + ") WHERE vtl_rank <= " + rows + ")";
}

// Brings the row count of the session into a statement's own limit. Zero or less means no limit;
// without a TOP the row count becomes the limit, and beside a plain TOP the smaller one holds: TOP
// (10) with a row count of 5 gives min((10), 5).
void Translator::RowCountLimit(RowLimit& rows) const {
    if (m_row_count <= 0)
        return;
    const std::string count = std::to_string(m_row_count);
    if (rows.count.empty())
        rows.count = count;
    else if (!rows.percent)
        rows.count = "min(" + rows.count + ", " + count + ")";
}

size_t Translator::WriteTop(size_t top, size_t end, RowLimit& rows) const {
    return Top(top, end, rows, false);
}

std::string Translator::WriteLimit(const RowLimit& rows, const std::string& query) {
    return rows.count.empty() ? std::string() : " LIMIT " + RowCount(rows, query);
}

// Finds the table that a DELETE's target stands for, because the target may be an alias from the
// FROM list: in "DELETE o FROM orders o" the answer is orders. A target not named there is taken
// as the table itself.
std::string Translator::TargetTable(size_t target, size_t from, size_t end) const {
    const std::string name = NameOf(At(target));
    for (const auto& [item, table] : TablesOf(from, end).names) {
        if (SameName(NameOf(At(item)), name))
            return QuotedName(table);
    }
    return NameText(At(target));
}

// A DELETE with one table keeps its form and gets at most a FROM and a LIMIT. One with a second
// FROM becomes a delete by rowid, with the join moved into a subquery that selects the target's
// rowids.
std::string Translator::Delete(size_t i, size_t end) const {
    RowLimit rows;
    size_t k = i + 1;
    if (IsWord(k, end, "TOP"))
        k = WriteTop(k, end, rows);
    RowCountLimit(rows);
    const bool has_from = IsWord(k, end, "FROM"); // which the server does not require
    if (has_from)
        ++k;

    size_t last = k;
    if (k < end && At(k).IsName() && !Keyword(k))
        NameChain(k, end, last);
    const size_t from = last + 1;
    if (!IsWord(from, end, "FROM")) {
        // With its FROM written and no row limit, the statement already has the form SQLite takes.
        if (has_from && rows.count.empty())
            return Range(i, end);
        const std::string rest = Range(k, end);
        // A bracketed target may follow DELETE without a blank, as in DELETE[t], so a blank is
        // added when nothing precedes the target.
        return Lead(i) + "DELETE FROM" + (Lead(k).empty() ? " " : "") + rest +
               WriteLimit(rows, "SELECT 1 FROM" + rest);
    }
    size_t target_last = last;
    const size_t target_part = LastPart(k, end, target_last);
    const std::string target_rows =
        "SELECT " + ChainOutput(NameChain(k, end, target_last)) + ".rowid" + Range(from, end);
    // A join can match one target row several times. IN does not mind repeated rowids, but a
    // percentage must count each row once; substr(6) drops the word SELECT so that the counted
    // query can begin with SELECT DISTINCT.
    return Lead(i) + "DELETE FROM " + TargetTable(target_part, from, end) + " WHERE rowid IN (" +
           target_rows + WriteLimit(rows, "SELECT DISTINCT" + target_rows.substr(6)) + ")";
}

bool Translator::IsJoinWord(size_t i, size_t end) const {
    return i < end && At(i).kind == TokenKind::Word &&
           IsOneOf(At(i).text, {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS"});
}

// Splits a FROM list into its tables, with the indexes of each one's name, alias, join words and
// ON. In "a JOIN b ON a.x = b.x" the table b has join 1, begin 2, on 3 and stop 11. A list with
// anything but names, such as a subquery, gives an empty result, which Update takes as a refusal.
std::vector<Translator::FromTable> Translator::FromTables(size_t begin, size_t end) const {
    std::vector<FromTable> tables;
    size_t k = begin;
    while (k < end) {
        FromTable table;
        if (!tables.empty()) {
            if (IsSymbol(k, end, ",")) {
                ++k;
            } else {
                // join marks the first of the join words, so that Update can copy or drop them as
                // a whole; a table behind a comma leaves it unset.
                table.join = k;
                while (IsJoinWord(k, end) && !IsWord(k, end, "JOIN")) {
                    table.outer = table.outer || IsWord(k, end, "LEFT") ||
                                  IsWord(k, end, "RIGHT") || IsWord(k, end, "FULL");
                    ++k;
                }
                if (!IsWord(k, end, "JOIN"))
                    return {};
                ++k;
            }
        }
        if (k >= end || !At(k).IsName() || Keyword(k))
            return {};
        table.begin = k;
        NameChain(k, end, table.last);
        k = table.last + 1;
        if (IsWord(k, end, "AS"))
            ++k;
        if (k < end && At(k).IsName() && !Keyword(k))
            table.alias = k++;
        if (IsWord(k, end, "ON"))
            table.on = k;
        while (k < end && !IsSymbol(k, end, ",") && !IsJoinWord(k, end))
            k = Skip(k);
        table.stop = k;
        tables.push_back(table);
    }
    return tables;
}

// Rewrites UPDATE with TOP or FROM. The updated table leaves the FROM list, since SQLite would
// take a second mention as a self-join, and its join conditions move to the WHERE clause. Other
// forms are returned as written.
std::string Translator::Update(size_t i, size_t end) const {
    RowLimit rows;
    size_t k = i + 1;
    if (IsWord(k, end, "TOP"))
        k = WriteTop(k, end, rows);
    RowCountLimit(rows);
    const size_t target = k;
    size_t last = k;
    if (k < end && At(k).IsName() && !Keyword(k))
        NameChain(k, end, last);
    const size_t set = last + 1;
    size_t from = set + 1;
    while (from < end && !IsWord(from, end, "FROM") && !IsWord(from, end, "WHERE"))
        from = Skip(from);
    if (!IsWord(set, end, "SET") || (!IsWord(from, end, "FROM") && rows.count.empty()))
        return Range(i, end);
    size_t where = from;
    while (where < end && !IsWord(where, end, "WHERE"))
        where = Skip(where);
    std::string out = Lead(i) + "UPDATE";
    std::vector<std::string> conditions;
    std::string tables_text;
    std::string target_text; // the updated table and its alias
    std::string target_row;  // the updated row's rowid
    if (!IsWord(from, end, "FROM")) {
        target_text = Range(target, set);
        target_row = ChainOutput(NameChain(target, end, last)) + ".rowid";
    } else {
        size_t target_part = last;
        const std::string name = NameOf(At(LastPart(target, end, target_part)));
        std::vector<FromTable> tables = FromTables(from + 1, where);
        if (tables.empty())
            Refuse("UPDATE ... FROM with a table list other than names joined by ON");
        size_t found = tables.size();
        for (size_t t = 0; t < tables.size() && found == tables.size(); ++t) {
            size_t part_last = tables[t].last;
            // A table with an alias is matched by the alias alone, for that is the name it goes by
            // in the statement.
            const bool named =
                tables[t].alias != kNoItem
                    ? SameName(NameOf(At(tables[t].alias)), name)
                    : SameName(NameOf(At(LastPart(tables[t].begin, end, part_last))), name);
            if (named)
                found = t;
        }
        // The target is not in the list, so the list stands unchanged beside it and the WHERE
        // clause is what ties them together.
        if (found == tables.size()) {
            target_text = Range(target, set);
            target_row = ChainOutput(NameChain(target, end, last)) + ".rowid";
            tables_text = Range(from + 1, where);
        } else if (tables[found].outer || (found == 0 && tables.size() > 1 && tables[1].outer)) {
            // An outer join of the updated table: the join as a query of the other
            // table's rows beside the updated rows' rowids, under the other table's name.
            if (tables.size() != 2)
                Refuse("UPDATE ... FROM with an outer join of the updated table among more "
                       "than two tables");
            const FromTable& own = tables[found];
            const FromTable& other = tables[1 - found];
            target_text = " " + ChainOutput(NameChain(own.begin, end, last));
            target_row = NameText(At(own.alias != kNoItem ? own.alias : own.last)) + ".rowid";
            if (own.alias != kNoItem)
                target_text += " AS " + NameText(At(own.alias));
            const std::string other_name =
                NameText(At(other.alias != kNoItem ? other.alias : other.last));
            // "UPDATE o SET x = c.y FROM orders o LEFT JOIN cust c ON ..." selects o.rowid AS
            // vtl_rowid and c.* under the name c. An order without a customer keeps its row there
            // with NULLs, so it is updated too, and c.y still resolves.
            tables_text = " (SELECT " + target_row + " AS vtl_rowid, " + other_name + ".* FROM" +
                          Range(from + 1, where) + ") AS " + other_name;
            conditions.push_back(target_row + " = " + other_name + ".vtl_rowid");
        } else {
            const FromTable& own = tables[found];
            target_text = " " + ChainOutput(NameChain(own.begin, end, last));
            target_row = NameText(At(own.alias != kNoItem ? own.alias : own.last)) + ".rowid";
            if (own.alias != kNoItem)
                target_text += " AS " + NameText(At(own.alias));
            // An ON condition that loses its join is kept as a part of the WHERE clause.
            const auto move_on = [&](const FromTable& table) {
                if (table.on != kNoItem)
                    conditions.push_back(Range(table.on + 1, table.stop));
            };
            move_on(own);
            bool first = true;
            for (size_t t = 0; t < tables.size(); ++t) {
                if (t == found)
                    continue;
                // The first table left over has nothing before it to join, so its join words go
                // and its ON moves. "orders o JOIN cust c ON c.id = o.cid" leaves FROM cust c
                // WHERE (c.id = o.cid). Later tables keep their own join words and ON.
                if (first) {
                    move_on(tables[t]);
                    tables_text += Range(tables[t].begin,
                                         tables[t].on != kNoItem ? tables[t].on : tables[t].stop);
                    first = false;
                    continue;
                }
                tables_text += tables[t].join == kNoItem ? "," : "";
                tables_text += Range(tables[t].join == kNoItem ? tables[t].begin : tables[t].join,
                                     tables[t].stop);
            }
        }
    }
    out += target_text + " SET";
    bool first_assignment = true;
    for (const auto& [begin, stop] : Split(set + 1, from)) {
        if (!first_assignment)
            out += ",";
        first_assignment = false;
        size_t column_last = begin;
        // SQLite takes no qualifier on an assigned column, so of "o.x = 1" only "x = 1" is
        // written.
        const size_t column =
            begin < stop && At(begin).IsName() ? LastPart(begin, stop, column_last) : begin;
        out += " " + Range(column == kNoItem ? begin : column, stop);
    }
    if (!tables_text.empty())
        out += " FROM" + tables_text;
    if (where < end)
        conditions.push_back(Range(where + 1, end));
    std::string condition_text;
    // Each condition has its own parentheses, so an OR within one cannot take in its neighbours
    // when they are joined by AND.
    for (size_t c = 0; c < conditions.size(); ++c)
        condition_text += (c ? " AND (" : " WHERE (") + conditions[c] + ")";
    out += condition_text;
    // For a percentage the updated rows are counted with the same tables and conditions, and
    // DISTINCT counts a row once however many joined rows match it. The conditions must therefore
    // be complete by now.
    return out +
           WriteLimit(rows, "SELECT DISTINCT " + target_row + " FROM" + target_text +
                                (tables_text.empty() ? "" : "," + tables_text) + condition_text);
}

// Accepts FAST n as the sole hint, because it affects how soon the first rows come and not which
// rows they are. Other hints are refused, with their tokens joined by single blanks in the
// message.
void Translator::QueryHint(size_t open) const {
    const size_t close = Match(open);
    if (close == open + 3 && IsWord(open + 1, close, "FAST") &&
        At(open + 2).kind == TokenKind::Number)
        return;
    std::string hint = "OPTION(";
    for (size_t i = open + 1; i < close; ++i)
        hint += (i > open + 1 ? " " : "") + std::string(At(i).text);
    Refuse(hint + ")");
}

// Recognizes a statement that starts with a procedure's name and no EXEC. A bracketed or quoted
// name counts even when spelled like a keyword. Behind the name there must be nothing or an
// argument; an opening parenthesis rules it out.
bool Translator::IsProcedureCall(size_t i, size_t end) const {
    const Token& token = At(i);
    const bool name = token.kind == TokenKind::BracketName || token.kind == TokenKind::QuotedName ||
                      (token.kind == TokenKind::Word && !IsKeyword(token) &&
                       !IsStatementWord(token) && !token.Is("NULL") && !token.Is("CASE"));
    if (!name)
        return false;
    size_t last = i;
    NameChain(i, end, last);
    return last + 1 >= end || (StartsOperand(last + 1, end) && !IsSymbol(last + 1, end, "("));
}

// Turns the call into a query on vtl_exec with the name as a text: "GetOrders 5, abc" becomes
// SELECT vtl_exec('GetOrders', 5, 'abc').
std::string Translator::ProcedureCall(size_t i, size_t end) const {
    size_t last = i;
    NameChain(i, end, last);
    std::string out = Lead(i) + "SELECT vtl_exec(" + StringLiteral(Original(i, last + 1));
    if (last + 1 >= end)
        return out + ")";
    for (const auto& [begin, stop] : Split(last + 1, end)) {
        // An empty argument, as in "p 1,, 2".
        if (begin == stop)
            throw ServerError(ErrorKind::Syntax, "Incorrect syntax near ','.", 102);
        if (IsSymbol(begin + 1, stop, "="))
            Refuse("named procedure arguments");
        const Token& token = At(begin);
        // The server reads a bare word in this place as a text, where SQLite would look for a
        // column. NULL and keywords are left as they are.
        const bool word = stop == begin + 1 && token.kind == TokenKind::Word && !IsKeyword(token) &&
                          !token.Is("NULL");
        out += ", " + (word ? StringLiteral(std::string(token.text)) : Range(begin, stop));
    }
    return out + ")";
}

} // namespace platform::dbserver::mssql_translation
