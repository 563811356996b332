// What the MS SQL translator notes of a statement before it translates it: the tables it names,
// the text literals that meet a column, the int columns of arithmetic and view changes.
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

// Scans a statement's items and leaves notes for the translation, keyed by item index, in
// m_column_kinds and m_typed_literals, while view changes go to the caller's list. The passes over
// columns and literals share two helpers: TablesOf collects the table names and aliases, and
// ColumnAt recognises a possibly qualified column. With both, a pass ties a column to its
// candidate tables through its qualifier or, without one, to the statement's tables in order. Item
// ranges are half open, so end is never part of the statement.
Translator::StatementTables Translator::TablesOf(size_t i, size_t end) const {
    StatementTables tables;
    for (size_t k = i; k < end; ++k) {
        if (!Keyword(k))
            continue; // each word that introduces tables is a keyword
        const bool list = IsWord(k, end, "FROM");
        // DELETE T1 names its table directly, whereas in DELETE FROM T1 the FROM picks it up.
        if (!(list || IsWord(k, end, "JOIN") || IsWord(k, end, "UPDATE") ||
              IsWord(k, end, "INTO") || (IsWord(k, end, "DELETE") && !IsWord(k + 1, end, "FROM"))))
            continue;
        size_t name = k + 1;
        while (name < end && At(name).IsName() && !Keyword(name)) {
            size_t last = name;
            const size_t table_item = LastPart(name, end, last);
            if (table_item == kNoItem)
                break;
            const std::string table = NameOf(At(table_item));
            if (IsWord(k, end, "INTO"))
                tables.into = table;
            else
                tables.order.push_back(table);
            // Table name and alias are both recorded against the same table, so either can serve
            // as a qualifier. For FROM dbo.T1 AS a, the items of T1 and a both map to T1.
            tables.names.emplace_back(table_item, table);
            size_t alias = IsWord(last + 1, end, "AS") ? last + 2 : last + 1;
            if (alias < end && At(alias).IsName() && !Keyword(alias)) {
                tables.names.emplace_back(alias, table);
                last = alias;
            }
            // Only FROM takes a comma list. After JOIN, UPDATE, INTO or DELETE a comma belongs to
            // something else, so one name is read.
            if (!list || !IsSymbol(last + 1, end, ","))
                break;
            name = last + 2;
        }
    }
    // The INTO target goes last whatever its position: INSERT INTO T1 SELECT C FROM T2 gives the
    // order T2, T1.
    if (!tables.into.empty())
        tables.order.push_back(tables.into);
    return tables;
}

// Succeeds only at the first item of a name chain. For dbo.T1.C starting at dbo, the loop shifts
// each part along until qualifier is T1, column is C and last is the item of C. The out parameters
// may already be written when it returns false, so callers use them only on success.
bool Translator::ColumnAt(size_t k, size_t begin, size_t end, size_t& column, size_t& qualifier,
                          size_t& last) const {
    // A name after a dot is the middle of a chain. Refusing it lets callers step item by item
    // without seeing C of T1.C again as an unqualified column.
    if (k >= end || !At(k).IsName() || Keyword(k) || At(k).Is("NULL") ||
        (k > begin && IsSymbol(k - 1, end, ".")))
        return false;
    column = k;
    qualifier = kNoItem;
    last = k;
    for (size_t part = k; NextPart(end, last, part);) {
        qualifier = column;
        column = part;
    }
    // A following bracket means a function call, and a following dot means the chain did not end
    // in a plain column.
    return column != kNoItem && !IsSymbol(last + 1, end, "(") && !IsSymbol(last + 1, end, ".");
}

bool Translator::IsTextLiteral(size_t i, size_t end) const {
    return i < end && (At(i).kind == TokenKind::String || At(i).kind == TokenKind::NationalString);
}

// Records the kind of a column used in arithmetic or inside SUM or AVG, under the first item of
// its chain rather than the column's own item. Without type information it does nothing.
void Translator::NoteIntColumns(size_t i, size_t end) {
    if (!m_types)
        return;
    const auto arithmetic = [&](size_t k) {
        return k >= i && k < end && At(k).kind == TokenKind::Symbol &&
               (At(k).Is("*") || At(k).Is("+") || At(k).Is("-"));
    };
    const auto division = [&](size_t k) {
        return k >= i && k < end && At(k).kind == TokenKind::Symbol &&
               (At(k).Is("/") || At(k).Is("%"));
    };
    std::optional<StatementTables> tables;
    for (size_t k = i; k < end; ++k) {
        size_t column = kNoItem;
        size_t qualifier = kNoItem;
        size_t last = k;
        if (!ColumnAt(k, i, end, column, qualifier, last))
            continue;
        // Matches only a column standing alone in the brackets, as in SUM(T1.C); for SUM(C + 1)
        // the plus sign is what counts.
        const bool aggregated = k >= i + 2 && IsSymbol(k - 1, end, "(") &&
                                IsSymbol(last + 1, end, ")") &&
                                (IsWord(k - 2, end, "SUM") || IsWord(k - 2, end, "AVG"));
        const bool divided = (k > i && division(k - 1)) || division(last + 1);
        if (!(aggregated || divided || (k > i && arithmetic(k - 1)) || arithmetic(last + 1))) {
            k = last;
            continue;
        }
        // The tables are collected on the first column that needs them, so statements without
        // arithmetic skip that scan.
        if (!tables)
            tables = TablesOf(i, end);
        std::vector<std::string> candidates;
        if (qualifier == kNoItem) {
            candidates = tables->order;
        } else {
            const std::string name = LowerCase1252(NameOf(At(qualifier)));
            // Names compare without regard to case. If two entries share a name, the later one
            // wins.
            for (const auto& [item, table] : tables->names) {
                if (LowerCase1252(NameOf(At(item))) == name)
                    candidates = {table};
            }
        }
        // The qualifier matches no table of the statement, so there is nothing to look the type up
        // in.
        if (candidates.empty())
            continue;
        const auto declared = m_types->DeclaredType(candidates, NameOf(At(column)));
        if (declared) {
            // Cuts the length or precision off: decimal(10,2) becomes decimal. When there is no
            // bracket or space, find_first_of returns npos and min keeps the whole text.
            const std::string_view type = std::string_view(*declared).substr(
                0, std::min(declared->find_first_of("( "), declared->size()));
            // Division alone does not mark an int or float column, but it does mark an exact one.
            // An int C is noted in C * 2 and in 2 * C / 3, not in C / 2.
            if (IsOneOf(type, {"int", "smallint", "tinyint"}) &&
                (aggregated || (k > i && arithmetic(k - 1)) || arithmetic(last + 1)))
                m_column_kinds[k] = ColumnKind::Int;
            else if (IsOneOf(type, {"decimal", "numeric", "money", "smallmoney"}))
                m_column_kinds[k] = ColumnKind::Exact;
            else if (IsOneOf(type, {"float", "real"}) &&
                     ((k > i && arithmetic(k - 1)) || arithmetic(last + 1)))
                m_column_kinds[k] = ColumnKind::Float;
        }
        k = last;
    }
}

void Translator::NoteTypedLiterals(size_t i, size_t end) {
    // The statement's tables, looked for when a literal first meets a column, and their
    // names in order as a text literal ('T1,T2').
    std::optional<StatementTables> tables;
    std::string all;
    const auto statement_tables = [&]() -> const StatementTables& {
        if (!tables) {
            tables = TablesOf(i, end);
            std::string names;
            for (const std::string& table : tables->order) {
                if (!names.empty())
                    names += ',';
                names += table;
            }
            all = StringLiteral(names);
        }
        return *tables;
    };
    // The tables by name and alias in lower case, made when a qualifier is first looked up.
    std::optional<std::unordered_map<std::string, std::string>> by_name;
    // Relies on tables being filled already, which note ensures by calling statement_tables first.
    // An unknown qualifier is returned as it came, by reference, so the argument must outlive the
    // result.
    const auto table_of = [&](const std::string& qualifier) -> const std::string& {
        if (!by_name) {
            by_name.emplace();
            for (const auto& [item, table] : tables->names)
                (*by_name)[LowerCase1252(NameOf(At(item)))] = table;
        }
        const auto found = by_name->find(LowerCase1252(qualifier));
        return found == by_name->end() ? qualifier : found->second;
    };
    const auto note = [&](size_t literal, size_t qualifier, size_t column) {
        if (!IsTextLiteral(literal, end) || statement_tables().order.empty())
            return;
        const std::string qualifier_name =
            qualifier == kNoItem ? std::string() : NameOf(At(qualifier));
        const std::string column_name = StringLiteral(NameOf(At(column)));
        if (qualifier_name.empty())
            NoteTyped(literal, all, column_name);
        else
            NoteTyped(literal, StringLiteral(table_of(qualifier_name)), column_name);
    };
    // Runs before the general scan, and since NoteTyped keeps the first note, an inserted value's
    // own column takes precedence over a later match. The call to statement_tables also fills
    // tables for the next line.
    if (IsWord(i, end, "INSERT") && !statement_tables().into.empty())
        NoteInsertedLiterals(tables->into, i, end);
    for (size_t k = i; k < end; ++k) {
        size_t column = kNoItem;
        size_t qualifier = kNoItem;
        size_t last = k;
        // Handles the literal on the left, as in 'x' = T1.C. The loop then moves on by one item
        // only, so the column is still examined for what follows it.
        if (IsTextLiteral(k, end) && k + 1 < end && IsComparison(At(k + 1)) &&
            ColumnAt(k + 2, i, end, column, qualifier, last)) {
            note(k, qualifier, column);
            continue;
        }
        if (!ColumnAt(k, i, end, column, qualifier, last))
            continue;
        size_t next = last + 1;
        if (next < end && IsComparison(At(next))) {
            note(next + 1, qualifier, column);
            continue;
        }
        if (IsWord(next, end, "NOT"))
            ++next;
        if (IsWord(next, end, "BETWEEN")) {
            note(next + 1, qualifier, column);
            // In C BETWEEN 'a' AND 'b' the upper bound is found only when the lower one is a
            // single item, because AND is expected right after it.
            if (IsWord(next + 2, end, "AND"))
                note(next + 3, qualifier, column);
        } else if (IsWord(next, end, "IN") && IsSymbol(next + 1, end, "(")) {
            for (const auto& [item, item_end] : Split(next + 2, Match(next + 1))) {
                // Only list elements of a single item qualify; an expression such as 'a' + 'b' is
                // left alone.
                if (item_end == item + 1)
                    note(item, qualifier, column);
            }
        }
    }
}

// Builds the tail of an argument list, for example , 'T1,T2', 'C' with its leading comma. Both
// parts must arrive ready for SQL text, since nothing is quoted here.
void Translator::NoteTyped(size_t literal, std::string_view tables, std::string_view column) {
    std::string& arguments = m_typed_literals[literal];
    // Filled text means the literal was noted before, and the first note stands.
    if (!arguments.empty())
        return;
    arguments.reserve(tables.size() + column.size() + 4);
    arguments = ", ";
    arguments += tables;
    arguments += ", ";
    arguments += column;
}

// Pairs the literals of the first bracketed row after VALUES with their target columns by
// position. An INSERT without such a row gets no notes.
void Translator::NoteInsertedLiterals(const std::string& table, size_t i, size_t end) {
    size_t values_word = i + 1;
    while (values_word < end && !IsWord(values_word, end, "VALUES"))
        values_word = Skip(values_word);
    if (!IsSymbol(values_word + 1, end, "("))
        return;
    std::vector<std::pair<size_t, size_t>> columns;
    // The column list is the bracket group that closes right before VALUES. If there is none,
    // columns stays empty.
    if (IsSymbol(values_word - 1, end, ")"))
        for (size_t open = i + 1; open < values_word; open = Skip(open)) {
            if (IsSymbol(open, end, "(") && Match(open) == values_word - 1)
                columns = Split(open + 1, values_word - 1);
        }
    const std::string tables = StringLiteral(table);
    const auto values = Split(values_word + 2, Match(values_word + 1));
    for (size_t j = 0; j < values.size(); ++j) {
        const auto [value, value_end] = values[j];
        if (value_end != value + 1 || !IsTextLiteral(value, end))
            continue;
        // Without a column list the zero-based position stands in for the column name: the third
        // value is noted with 2, unquoted.
        if (columns.empty()) {
            NoteTyped(value, tables, std::to_string(j));
            continue;
        }
        // More values than listed columns: the rest have no column to pair with.
        if (j >= columns.size())
            break;
        const auto [column, column_end] = columns[j];
        if (column_end == column + 1 && At(column).IsName())
            NoteTyped(value, tables, StringLiteral(NameOf(At(column))));
    }
}

// Adds one change for CREATE VIEW, carrying the whole statement's original text, and one for each
// name in DROP VIEW V1, V2, with empty text. Other statements add nothing.
void Translator::NoteViewChange(size_t i, size_t end, std::vector<ViewTextChange>& changes) const {
    const bool create = IsWord(i, end, "CREATE");
    if (!(create || IsWord(i, end, "DROP")) || !IsWord(i + 1, end, "VIEW"))
        return;
    size_t k = i + 2;
    while (k < end && At(k).IsName()) {
        size_t last = k;
        const std::vector<size_t> parts = NameChain(k, end, last);
        // Changes already added for earlier names in the list remain in the caller's vector on
        // this return.
        if (parts.back() == kNoItem)
            return; // refused by the translation
        ViewTextChange change{NameOf(At(parts.back())), std::string()};
        if (create) {
            change.text = Original(i, end);
            changes.push_back(std::move(change));
            return;
        }
        changes.push_back(std::move(change));
        k = IsSymbol(last + 1, end, ",") ? last + 2 : end;
    }
}

} // namespace platform::dbserver::mssql_translation
