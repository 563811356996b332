// The MS SQL translator's data definitions: CREATE TABLE with the checks and triggers that keep
// each column's values as the server does, ALTER TABLE ... ADD and DROP COLUMN, IDENTITY, unique
// indexes that hold one NULL, DROP INDEX.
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

// CreateTable reads the name at i + 2 without a test of its own, so it may be called only where
// this has returned true.
bool Translator::IsCreateTable(size_t i, size_t end) const {
    return IsWord(i, end, "CREATE") && IsWord(i + 1, end, "TABLE") && i + 2 < end &&
           At(i + 2).IsName();
}

// Rewrites each definition between the parentheses and gathers the statements that belong to it in
// triggers. Those start with a semicolon and name the table, so they go behind the whole CREATE
// TABLE, when the table exists. A form without a parenthesis behind the table's name is returned
// through Range alone.
std::string Translator::CreateTable(size_t i, size_t end) const {
    size_t last = i + 2;
    NameChain(i + 2, end, last);
    const size_t open = last + 1;
    if (!IsSymbol(open, end, "("))
        return Range(i, end);
    const size_t close = Match(open);
    std::string out = Range(i, open) + Lead(open) + "(";
    std::string triggers;
    bool first = true;
    std::vector<ColumnType> types;
    const auto definitions = Split(open + 1, close);
    // The key columns are gathered from all definitions first: a PRIMARY KEY constraint may stand
    // behind the columns it names, and Column has to know of it when it writes them.
    const std::vector<std::string> keys = KeyColumns(*this, definitions);
    // Counts the unique constraints of the whole table, so that each companion index of OneNullOf
    // gets its own number in its name.
    int unique_groups = 0;
    for (const auto& [begin, stop] : definitions) {
        // The item before a definition is its comma; the first one follows the opening
        // parenthesis, which is written already.
        if (!first)
            out += Lead(begin - 1) + ",";
        first = false;
        out += Column(begin, stop, IsKeyColumn(*this, begin, stop, keys));
        triggers += DigitTriggersOf(last, begin, stop) + IdentityOf(last, begin, stop) +
                    OneNullOf(last, begin, stop, unique_groups);
        NoteType(begin, stop, types);
    }
    CheckMSSqlColumnTypes(NameOf(At(last)), types);
    return out + Lead(close) + ")" + Range(close + 1, end) + triggers;
}

// Adds the column's name, type and sizes to types for CheckMSSqlColumnTypes; a table constraint
// adds nothing. For decimal(10,2) the sizes are 10 and 2 and plain is true; for varchar(max) plain
// is false.
void Translator::NoteType(size_t begin, size_t end, std::vector<ColumnType>& types) const {
    const size_t type = TypeItem(begin, end);
    if (type == kNoItem)
        return;
    ColumnType column{NameOf(At(begin)), At(type).text, {}, true};
    column.plain = Sizes(type, TypeEnd(type, end), column.sizes);
    types.push_back(std::move(column));
}

// Gives the index of the last item of the table's name, so that callers find the action word at
// last + 1, also behind a name of several parts. Anything but ALTER TABLE with a name gives
// kNoItem, which callers must test before they add to it.
size_t Translator::AlteredTable(size_t i, size_t end) const {
    if (!IsWord(i, end, "ALTER") || !IsWord(i + 1, end, "TABLE") || i + 2 >= end ||
        !At(i + 2).IsName())
        return kNoItem;
    size_t last = i + 2;
    NameChain(i + 2, end, last);
    return last;
}

bool Translator::IsAlterTableAdd(size_t i, size_t end) const {
    const size_t last = AlteredTable(i, end);
    return last != kNoItem && IsWord(last + 1, end, "ADD");
}

// SQLite lets a UNIQUE column hold many NULLs where the server lets it hold one. The UNIQUE itself
// stays in the definition, and this adds an index that covers just the rows with a NULL. Both a
// table constraint and a column's own UNIQUE are found; groups grows only when an index is made.
std::string Translator::OneNullOf(size_t table, size_t begin, size_t end, int& groups) const {
    std::vector<std::string> columns;
    size_t k = begin;
    // Steps over CONSTRAINT and the constraint's name to the word that tells its kind.
    if (IsWord(k, end, "CONSTRAINT"))
        k += 2;
    if (IsWord(k, end, "UNIQUE")) {
        size_t open = k + 1;
        while (open < end && !IsSymbol(open, end, "("))
            ++open;
        if (open < end)
            for (const auto& [first, last] : Split(open + 1, Match(open))) {
                // Takes the name alone, so an ASC or DESC behind it stays out of the index
                // expressions.
                if (first < last && At(first).IsName())
                    columns.push_back(NameText(At(first)));
            }
    } else if (TypeItem(begin, end) != kNoItem) {
        // Starts behind the column's name, so that the name itself is not taken for the keyword.
        for (size_t u = begin + 1; u < end; u = Skip(u)) {
            if (IsWord(u, end, "UNIQUE"))
                columns.push_back(NameText(At(begin)));
        }
    }
    if (columns.empty())
        return std::string();
    return OneNullIndex("vtl_unique_null_" + NameOf(At(table)) + "." + std::to_string(++groups),
                        NameText(At(table)), columns, std::string());
}

// Makes the index in which two rows with equal values and NULLs in the same columns collide. Rows
// without a NULL are outside its WHERE and stay with the ordinary unique index. A filter of the
// original index is joined with AND, in parentheses so that an OR within it keeps its meaning.
std::string Translator::OneNullIndex(const std::string& index, const std::string& table,
                                     const std::vector<std::string>& columns,
                                     const std::string& filter) {
    std::string keys;
    std::string any_null;
    for (const std::string& column : columns) {
        // SQLite takes NULLs in a unique index as distinct, so ifnull puts 0 in their place, and
        // the IS NULL term keeps that 0 apart from a real one. For columns a and b, the row (NULL,
        // 0) gives 1, 0, 0, 0 and the row (0, NULL) gives 0, 0, 1, 0: no collision. A second
        // (NULL, 0) collides with the first.
        keys += (keys.empty() ? "" : ", ") + column + " IS NULL, ifnull(" + column +
                ", 0) COLLATE NOCASE";
        any_null += (any_null.empty() ? "" : " OR ") + column + " IS NULL";
    }
    return ";CREATE UNIQUE INDEX " + QuotedName(index) + " ON " + table + " (" + keys +
           ") WHERE (" + any_null + ")" + (filter.empty() ? "" : " AND (" + filter + ")");
}

// Takes both table.index and index ON table, several of them parted by commas. SQLite's DROP INDEX
// names no table, but the table is needed for the companion's name. If one item has neither form,
// the result is empty for the whole statement, also for the items already translated.
std::string Translator::DropIndex(size_t i, size_t end) const {
    if (!IsWord(i, end, "DROP") || !IsWord(i + 1, end, "INDEX"))
        return std::string();
    std::string out;
    for (const auto& [begin, stop] : Split(i + 2, end)) {
        if (begin >= stop || !At(begin).IsName())
            return std::string();
        size_t last = begin;
        std::vector<size_t> parts = NameChain(begin, stop, last);
        size_t table = kNoItem;
        size_t index = parts.back();
        // With a dotted name the last part is the index and the one before it the table; parts
        // further left are not used.
        if (last + 1 == stop && parts.size() >= 2) {
            table = parts[parts.size() - 2];
        } else if (parts.size() == 1 && IsWord(last + 1, stop, "ON") && last + 2 < stop &&
                   At(last + 2).IsName()) {
            size_t table_last = last + 2;
            table = LastPart(last + 2, stop, table_last);
            if (table_last + 1 != stop)
                return std::string();
        }
        if (table == kNoItem || index == kNoItem)
            return std::string();
        // The companion's name must be built just as CreateUniqueIndex builds it. IF EXISTS is
        // needed because an index that is not unique has no companion. For ix on t, the second
        // statement drops vtl_index_null_t.ix.
        out += (out.empty() ? Lead(i) : ";") + "DROP INDEX " + NameText(At(index)) +
               ";DROP INDEX IF EXISTS " +
               QuotedName("vtl_index_null_" + NameOf(At(table)) + "." + NameOf(At(index)));
    }
    return out;
}

// Keeps the index as written, but for the word CLUSTERED or NONCLUSTERED, and adds the companion
// index that allows one NULL. An empty result means that the statement is not of this form.
std::string Translator::CreateUniqueIndex(size_t i, size_t end) const {
    if (!IsWord(i, end, "CREATE") || !IsWord(i + 1, end, "UNIQUE"))
        return std::string();
    size_t k = i + 2;
    const bool clustered = IsWord(k, end, "CLUSTERED") || IsWord(k, end, "NONCLUSTERED");
    if (clustered)
        ++k; // SQLite keeps no clustered index
    if (!IsWord(k, end, "INDEX") || k + 1 >= end || !At(k + 1).IsName() ||
        !IsWord(k + 2, end, "ON") || k + 3 >= end || !At(k + 3).IsName())
        return std::string();
    const size_t index = k + 1;
    size_t last = k + 3;
    const std::vector<size_t> table = NameChain(k + 3, end, last);
    if (table.back() == kNoItem || !IsSymbol(last + 1, end, "("))
        return std::string();
    const size_t close = Match(last + 1);
    std::vector<std::string> columns;
    for (const auto& [first, stop] : Split(last + 2, close)) {
        if (first >= stop || !At(first).IsName())
            return std::string();
        columns.push_back(NameText(At(first)));
    }
    // The companion takes over the condition of a filtered index; without it, rows that the
    // original index leaves out would collide in the companion.
    const std::string filter =
        IsWord(close + 1, end, "WHERE") ? Range(close + 2, end) : std::string();
    // k stands on INDEX here, so with a clustering word the first range ends one item earlier. In
    // CREATE UNIQUE CLUSTERED INDEX, counted from 0, k is 3: items 0 and 1 are written, item 2 is
    // left out, and the text goes on from 3.
    return Range(i, k - (clustered ? 1 : 0)) + Range(k, end) +
           OneNullIndex("vtl_index_null_" + NameOf(At(table.back())) + "." + NameOf(At(index)),
                        ChainOutput(table), columns, filter);
}

// The search starts behind the column's name, so a column that is itself called IDENTITY is not
// mistaken for the property.
size_t Translator::IdentityItem(size_t begin, size_t end) const {
    for (size_t k = begin + 1; k < end; k = Skip(k)) {
        if (IsWord(k, end, "IDENTITY"))
            return k;
    }
    return kNoItem;
}

// Leaves out IDENTITY with its arguments, and also NOT NULL: a new row first holds NULL in the
// column until the trigger of IdentityOf fills it, and NOT NULL would refuse the row before that.
// IDENTITY(1,1) NOT NULL PRIMARY KEY thus leaves PRIMARY KEY.
std::string Translator::IdentityFree(size_t begin, size_t end, size_t identity) const {
    std::string out;
    size_t from = begin;
    for (size_t k = begin; k < end;) {
        size_t skip_end = k;
        if (k == identity)
            skip_end = IsSymbol(k + 1, end, "(") ? Match(k + 1) + 1 : k + 1;
        else if (IsWord(k, end, "NOT") && IsWord(k + 1, end, "NULL"))
            skip_end = k + 2;
        if (skip_end == k) {
            k = Skip(k);
            continue;
        }
        out += Range(from, k);
        // from marks the start of the text not yet copied, so both move past the part left out.
        from = k = skip_end;
    }
    return out + Range(from, end);
}

// Keeps the column's numbering in a row of vtl_identity and in three triggers. Without arguments,
// seed and increment are 1.
std::string Translator::IdentityOf(size_t table, size_t begin, size_t end) const {
    const size_t identity = IdentityItem(begin, end);
    if (identity == kNoItem)
        return std::string();
    std::string seed = "1";
    std::string increment = "1";
    if (IsSymbol(identity + 1, end, "(")) {
        const auto args = Split(identity + 2, Match(identity + 1));
        const auto number = [&](const std::pair<size_t, size_t>& arg) {
            // The items are joined before the test, so a minus sign that is an item of its own
            // still gives a text such as -5.
            std::string text;
            for (size_t k = arg.first; k < arg.second; ++k)
                text += At(k).text;
            if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
                Refuse("IDENTITY(seed, increment) other than of whole numbers");
            return text;
        };
        if (args.size() != 2)
            Refuse("IDENTITY other than IDENTITY or IDENTITY(seed, increment)");
        seed = number(args[0]);
        increment = number(args[1]);
    }
    const std::string name = NameText(At(table));
    const std::string literal = StringLiteral(NameOf(At(table)));
    const std::string column = NameText(At(begin));
    // The quote opened here is closed by each use below, behind the suffix that tells the three
    // triggers apart.
    const std::string trigger = "\"vtl_identity_" + NameOf(At(table)) + "." + NameOf(At(begin));
    // INSERT OR REPLACE starts the numbering anew when a table of that name is made again. _given
    // reports a value that the insert supplies; _made fills a NULL once the row exists and finds
    // it by its rowid; _kept fires on an update of a column that holds a value. Its test of OLD
    // for NOT NULL is what lets the update of _made through, since that one starts from NULL.
    return ";CREATE TABLE IF NOT EXISTS vtl_identity (name TEXT PRIMARY KEY COLLATE NOCASE, "
           "seed INTEGER NOT NULL, increment INTEGER NOT NULL, last_value INTEGER)"
           ";INSERT OR REPLACE INTO vtl_identity VALUES (" +
           literal + ", " + seed + ", " + increment + ", NULL);SELECT vtl_identity_new(" + literal +
           ");CREATE TRIGGER " + trigger + "_given\" BEFORE INSERT ON " + name +
           " FOR EACH ROW WHEN NEW." + column + " IS NOT NULL BEGIN SELECT vtl_identity_given(" +
           literal + ", NEW." + column + "); END;CREATE TRIGGER " + trigger +
           "_made\" AFTER INSERT ON " + name + " FOR EACH ROW WHEN NEW." + column +
           " IS NULL BEGIN UPDATE " + name + " SET " + column + " = vtl_identity_next(" + literal +
           ") WHERE rowid = NEW.rowid; END" + ";CREATE TRIGGER " + trigger +
           "_kept\" BEFORE UPDATE OF " + column + " ON " + name + " FOR EACH ROW WHEN OLD." +
           column + " IS NOT NULL BEGIN SELECT vtl_identity_kept(" +
           StringLiteral(NameOf(At(begin))) + "); END";
}

// SET IDENTITY_INSERT t ON becomes a call of vtl_identity_insert with the table's name and 1, OFF
// one with 0. Another statement gives an empty result; one that starts this way but has no single
// ON or OFF as its last item is a syntax error.
std::string Translator::IdentityInsert(size_t i, size_t end) const {
    if (!IsWord(i, end, "SET") || !IsWord(i + 1, end, "IDENTITY_INSERT") || i + 2 >= end ||
        !At(i + 2).IsName())
        return std::string();
    size_t last = i + 2;
    const size_t table = LastPart(i + 2, end, last);
    const bool on = IsWord(last + 1, end, "ON");
    if (table == kNoItem || last + 2 != end || (!on && !IsWord(last + 1, end, "OFF")))
        throw ServerError(ErrorKind::Syntax, "Incorrect syntax near 'IDENTITY_INSERT'.", 102);
    return Lead(i) + "SELECT vtl_identity_insert(" + StringLiteral(NameOf(At(table))) + ", " +
           (on ? "1" : "0") + ")";
}

// SQLite adds one column per ALTER TABLE, so a list becomes one statement for each column, all
// with the same head. Call it only where IsAlterTableAdd is true: the result of AlteredTable is
// used untested. A list that contains a table constraint is returned through Range as a whole.
std::string Translator::AlterTableAdd(size_t i, size_t end) const {
    const size_t last = AlteredTable(i, end);
    size_t first = last + 2;
    if (IsWord(first, end, "COLUMN"))
        ++first; // SQLite's spelling
    const auto columns = Split(first, end);
    for (const auto& [begin, stop] : columns) {
        if (begin == stop || IsTableConstraint(begin, stop))
            return Range(i, end);
    }
    if (columns.empty())
        return Range(i, end);
    const std::string head = Range(i, first);
    std::string out;
    std::vector<ColumnType> types;
    for (const auto& [begin, stop] : columns) {
        // The head ends at ADD or COLUMN; a column written directly behind a comma, as b in a
        // int,b int, has no space of its own and gets one here.
        out += (out.empty() ? "" : ";") + head + (Lead(begin).empty() ? " " : "");
        // The server gives the rows the table has NULL in a column that may hold it, not
        // its DEFAULT, and checks the default where an insert uses it: its checks are
        // triggers, since SQLite checks a new column's constraints on the rows it has,
        // with the default.
        bool defaulted = false;
        bool not_null = false;
        for (size_t k = begin; k < stop; k = Skip(k)) {
            defaulted = defaulted || IsWord(k, stop, "DEFAULT");
            not_null = not_null || (IsWord(k, stop, "NOT") && IsWord(k + 1, stop, "NULL"));
        }
        const size_t type = TypeItem(begin, stop);
        // A NOT NULL column keeps its default in the rows the table has, so it takes the ordinary
        // path with its checks in the definition.
        if (defaulted && !not_null && type != kNoItem) {
            const std::string table = NameText(At(last));
            const std::string column = NameText(At(begin));
            // The order matters: the column is added, its rows are set to NULL, and only then are
            // the triggers made, so that this UPDATE does not fire them.
            out +=
                Column(begin, stop, false, false) + ";UPDATE " + table + " SET " + column +
                " = NULL" +
                CheckTriggers(table, column, FitCheck("NEW." + column, type, TypeEnd(type, stop)));
        } else {
            out += Column(begin, stop);
        }
        out += DigitTriggersOf(last, begin, stop);
        NoteType(begin, stop, types);
    }
    CheckMSSqlColumnTypes(NameOf(At(last)), types);
    return out;
}

std::string Translator::DigitTriggersOf(size_t table, size_t begin, size_t end) const {
    return DigitTriggersOf(NameText(At(table)), begin, end);
}

// Chooses the triggers that bring a stored value to the form of its type: int cuts the digits
// behind the point, money rounds to 4 and decimal(10,2) to 2. A type not named here, or one whose
// sizes are not plain numbers, gets none. The table comes as SQL text, so that AlterColumn can
// pass the name of the table it rebuilds.
std::string Translator::DigitTriggersOf(const std::string& name, size_t begin, size_t end) const {
    const size_t type = TypeItem(begin, end);
    std::vector<long long> sizes;
    if (type == kNoItem || !Sizes(type, TypeEnd(type, end), sizes))
        return std::string();
    const std::string column = NameText(At(begin));
    const std::string_view type_name = At(type).text;
    if (IsOneOf(type_name, {"int", "integer", "smallint", "tinyint", "bigint"}))
        return DigitTriggers(name, column, DigitRule::Cut, 0);
    if (IsOneOf(type_name, {"datetime", "smalldatetime"}))
        return DateTimeTriggers(name, column, SameName(type_name, "smalldatetime"));
    if (IsOneOf(type_name, {"money", "smallmoney"}))
        return DigitTriggers(name, column, DigitRule::Round, 4);
    if (SameName(type_name, "bit"))
        return BitTriggers(name, column);
    // A char without a length is char(1).
    if (IsOneOf(type_name, {"char", "nchar"}) && sizes.size() <= 1)
        return PaddingTriggers(name, column, sizes.empty() ? 1 : sizes[0]);
    if (IsOneOf(type_name, {"numeric", "decimal"}) && sizes.size() <= 2) {
        // A decimal without a scale has scale 0, so its values are rounded to whole numbers.
        const long long scale = sizes.size() < 2 ? 0 : sizes[1];
        if (scale <= 38)
            return DigitTriggers(name, column, DigitRule::Round, static_cast<int>(scale));
    }
    return std::string();
}

// SQLite refuses to drop a column that a trigger still names, so these drops have to run before
// the column goes. Only items that are a single name count.
std::string Translator::DigitTriggersDropped(size_t i, size_t end) const {
    const size_t last = AlteredTable(i, end);
    if (last == kNoItem || !IsWord(last + 1, end, "DROP") || !IsWord(last + 2, end, "COLUMN"))
        return std::string();
    std::string drops;
    for (const auto& [begin, stop] : Split(last + 3, end)) {
        if (stop == begin + 1 && At(begin).IsName())
            drops += DropDigitTriggers(NameText(At(last)), NameText(At(begin)));
    }
    return drops;
}

// Looks at the first word alone: a definition that starts with none of these is taken for a
// column.
bool Translator::IsTableConstraint(size_t begin, size_t end) const {
    static constexpr const char* kConstraints[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK",
                                                   "FOREIGN"};
    return std::any_of(std::begin(kConstraints), std::end(kConstraints),
                       [&](const char* w) { return IsWord(begin, end, w); });
}

// The type is the item right behind the column's name. For a table constraint, or where no plain
// word stands there, the result is kNoItem, and Column then writes the definition without checks.
size_t Translator::TypeItem(size_t begin, size_t end) const {
    const size_t type = begin + 1;
    if (IsTableConstraint(begin, end) || type >= end || At(type).kind != TokenKind::Word)
        return kNoItem;
    return type;
}

// Gives the item behind the type and its sizes. In c decimal(10,2), with c as item 0, the type is
// 1, the closing parenthesis 6 and the result 7.
size_t Translator::TypeEnd(size_t type, size_t end) const {
    return IsSymbol(type + 1, end, "(") ? Match(type + 1) + 1 : type + 1;
}

// Reads the sizes between the parentheses; a type without any gives true and an empty list. MAX, a
// sign or a decimal point gives false, and sizes may then hold those read before it. At most 9
// digits are taken, so a size also fits the int that callers cast it to.
bool Translator::Sizes(size_t type, size_t after, std::vector<long long>& sizes) const {
    if (after > type + 1) {
        for (const auto& [first, stop] : Split(type + 2, after - 1)) {
            if (stop != first + 1 || At(first).kind != TokenKind::Number ||
                At(first).text.find_first_not_of("0123456789") != std::string_view::npos ||
                At(first).text.size() > 9)
                return false;
            sizes.push_back(std::stoll(std::string(At(first).text)));
        }
    }
    return true;
}

// Writes the definition in the order SQLite needs: name, type, collation, the column's other
// constraints, then the key rule and the check. checked is false where AlterTableAdd keeps the
// check in triggers instead.
std::string Translator::Column(size_t begin, size_t end, bool keyed, bool checked) const {
    const size_t type = TypeItem(begin, end);
    if (type == kNoItem)
        return Range(begin, end);
    const size_t after = TypeEnd(type, end);
    const std::string fit = checked ? FitCheck(NameText(At(begin)), type, after) : "";
    const size_t identity = IdentityItem(begin, end);
    const std::string key =
        keyed && identity == kNoItem ? KeyColumnRule(*this, begin, end) : std::string();
    // Starts as true for types that hold no text, so NOCASE is added only to a character column
    // without a COLLATE of its own. SQLite would otherwise compare its text with regard to case.
    bool collated = !IsCharacterType(At(type).text);
    for (size_t k = begin; k < end; k = Skip(k))
        collated = collated || IsWord(k, end, "COLLATE");
    const std::string definition =
        Range(begin, type) + TypeName(*this, type, keyed) + Range(type + 1, after) +
        (collated ? "" : " COLLATE NOCASE") +
        (identity == kNoItem ? Range(after, end) : IdentityFree(after, end, identity));
    return definition + key + fit;
}

// Gives the check that a value fits the type, or an empty text for a type without one. name is the
// column in a definition, and NEW. with the column in the triggers of AlterTableAdd.
std::string Translator::FitCheck(const std::string& name, size_t type, size_t after) const {
    std::vector<long long> sizes;
    if (!Sizes(type, after, sizes))
        return std::string(); // MAX or no plain size
    const std::string type_name(At(type).text);
    // Without a length the column holds one character, as the server takes varchar in a
    // definition.
    if (IsOneOf(type_name, {"char", "varchar", "nchar", "nvarchar"}) && sizes.size() <= 1)
        return TextFitCheck(name, sizes.empty() ? 1 : sizes[0]);
    // A real (a float of up to 24 bits) holds 4-byte floats.
    if (SameName(type_name, "real") ||
        (SameName(type_name, "float") && sizes.size() == 1 && sizes[0] <= 24))
        return RangeFitCheck(name, "real", "-3.4028234663852886e38", "3.4028234663852886e38", -1) +
               NumberTextCheck(name, "float");
    // Must come behind the test for 4-byte floats, since real is in this list too: float(24) ends
    // above, while float and float(53) come here.
    if (IsOneOf(type_name, {"float", "real", "double"}))
        return FloatFitCheck(name) + NumberTextCheck(name, "float");
    // The limits are those of a signed 64-bit integer counted in ten-thousandths; smallmoney has
    // those of a 32-bit one.
    if (SameName(type_name, "money"))
        return RangeFitCheck(name, "money", "-922337203685477.5808", "922337203685477.5807", 4) +
               NumberTextCheck(name, "numeric");
    if (SameName(type_name, "smallmoney"))
        return RangeFitCheck(name, "smallmoney", "-214748.3648", "214748.3647", 4) +
               NumberTextCheck(name, "numeric");
    if (SameName(type_name, "bit"))
        return NumberTextCheck(name, "bit");
    if (IsOneOf(type_name, {"int", "integer", "smallint", "tinyint", "bigint"})) {
        // The server's name for the type is int, also where the column is declared as integer.
        const std::string integer =
            SameName(type_name, "integer") ? "int" : LowerCase1252(type_name);
        return IntegerFitCheck(name, integer) + NumberTextCheck(name, integer);
    }
    if (IsOneOf(type_name, {"numeric", "decimal"}) && sizes.size() <= 2) {
        // decimal alone means decimal(18,0), and decimal(5) means decimal(5,0). Sizes out of
        // range, such as decimal(2,5), get no check.
        const long long precision = sizes.empty() ? 18 : sizes[0];
        const long long scale = sizes.size() < 2 ? 0 : sizes[1];
        if (precision >= 1 && precision <= 38 && scale <= precision)
            return NumberFitCheck(name, static_cast<int>(precision), static_cast<int>(scale)) +
                   NumberTextCheck(name, "numeric");
    }
    return std::string();
}

} // namespace platform::dbserver::mssql_translation
