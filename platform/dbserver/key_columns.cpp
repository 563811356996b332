/*
 * Finds the primary key columns of a CREATE TABLE and gives the changed text they need for SQLite.
 * KeyColumns collects names from the table constraints, and IsKeyColumn takes them together with a
 * PRIMARY KEY written in the column's own definition. KeyColumnRule does not check that its column
 * is a key, so that has to be settled first.
 */
#include "platform/dbserver/key_columns.h"

#include "platform/dbserver/sql_literals.h"

namespace platform::dbserver {

std::vector<std::string> KeyColumns(const StatementItems& items,
                                    const std::vector<std::pair<size_t, size_t>>& definitions) {
    std::vector<std::string> names;
    for (const auto& [begin, stop] : definitions) {
        size_t k = begin;
        // Steps over the word and the constraint's name: in CONSTRAINT PK_A PRIMARY KEY (A, B), k
        // moves from begin to begin + 2, where PRIMARY stands.
        if (items.IsWord(k, stop, "CONSTRAINT"))
            k += 2;
        if (!items.IsWord(k, stop, "PRIMARY") || !items.IsWord(k + 1, stop, "KEY"))
            continue;
        size_t open = k + 2;
        while (open < stop && !items.IsSymbol(open, stop, "("))
            ++open; // CLUSTERED, NONCLUSTERED
        if (open >= stop)
            continue;
        for (const auto& [first, last] : items.Split(open + 1, items.Match(open))) {
            // Only the first item of each part is taken, so a sort word after the name, as in A
            // DESC, is left out.
            if (first < last && items.At(first).IsName())
                names.push_back(NameOf(items.At(first)));
        }
    }
    return names;
}

bool IsKeyColumn(const StatementItems& items, size_t begin, size_t end,
                 const std::vector<std::string>& keys) {
    if (begin >= end || !items.At(begin).IsName() ||
        (items.At(begin).kind == TokenKind::Word &&
         IsOneOf(items.At(begin).text, {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})))
        return false; // a table constraint
    for (size_t k = begin + 1; k < end; k = items.Skip(k)) {
        if (items.IsWord(k, end, "PRIMARY") && items.IsWord(k + 1, end, "KEY"))
            return true;
    }
    const std::string name = NameOf(items.At(begin));
    for (const std::string& key : keys) {
        if (SameName(key, name))
            return true;
    }
    return false;
}

std::string KeyColumnRule(const StatementItems& items, size_t begin, size_t end) {
    for (size_t k = begin + 1; k < end; k = items.Skip(k)) {
        if (items.IsWord(k, end, "NOT") && items.IsWord(k + 1, end, "NULL"))
            return std::string();
    }
    return " NOT NULL";
}

std::string TypeName(const StatementItems& items, size_t type, bool keyed) {
    const StatementItems::Item& item = items.ItemAt(type);
    // Only the exact word INTEGER is replaced, since SQLite makes a rowid key of no other type
    // name; BIGINT passes as written.
    if (keyed && item.token.kind == TokenKind::Word && item.token.Is("INTEGER"))
        return std::string(item.lead) + "INT";
    return std::string(item.lead) + std::string(item.token.text);
}

} // namespace platform::dbserver
