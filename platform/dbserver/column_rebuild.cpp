#include "platform/dbserver/column_rebuild.h"

#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/sql_tokenizer.h"

#include <algorithm>
#include <strings.h>

namespace platform::dbserver {

namespace {

// The tokens of a text without blanks and comments.
std::vector<Token> Significant(std::string_view text) {
    std::vector<Token> tokens = Tokenize(text);
    std::erase_if(tokens, [](const Token& token) {
        return token.kind == TokenKind::Space || token.kind == TokenKind::Comment;
    });
    return tokens;
}

bool SameStoredName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool IsTableConstraint(const Token& first) {
    for (const char* word : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"}) {
        if (first.Is(word))
            return true;
    }
    return false;
}

// The definitions of a CREATE TABLE text between its outer parentheses, as texts, and what
// follows the closing one; false for another text.
bool Definitions(const std::string& sql, std::vector<std::string>& definitions, std::string& tail) {
    const std::vector<Token> tokens = Significant(sql);
    const auto offset = [&](const Token& token) {
        return static_cast<size_t>(token.text.data() - sql.data());
    };
    int depth = 0;
    size_t begin = 0;
    for (const Token& token : tokens) {
        if (token.kind != TokenKind::Symbol)
            continue;
        if (token.text == "(" && depth++ == 0) {
            begin = offset(token) + 1;
        } else if (token.text == ")" && --depth == 0) {
            definitions.push_back(sql.substr(begin, offset(token) - begin));
            tail = sql.substr(offset(token) + 1);
            return true;
        } else if (token.text == "," && depth == 1) {
            definitions.push_back(sql.substr(begin, offset(token) - begin));
            begin = offset(token) + 1;
        }
    }
    return false;
}

// The old definition without its NULL or NOT NULL, with NOT NULL where not_null.
std::string WithNullness(const std::string& definition, bool not_null) {
    const std::vector<Token> tokens = Significant(definition);
    std::string out;
    size_t from = 0;
    int depth = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        depth += token.Is("(") ? 1 : token.Is(")") ? -1 : 0;
        const bool defaulted = k > 0 && tokens[k - 1].Is("DEFAULT");
        size_t count = 0;
        if (depth == 0 && token.Is("NOT") && k + 1 < tokens.size() && tokens[k + 1].Is("NULL"))
            count = 2;
        else if (depth == 0 && token.Is("NULL") && !defaulted)
            count = 1;
        if (count == 0)
            continue;
        const size_t at = static_cast<size_t>(token.text.data() - definition.data());
        const Token& last = tokens[k + count - 1];
        out += definition.substr(from, at - from);
        from = static_cast<size_t>(last.text.data() - definition.data()) + last.text.size();
        k += count - 1;
    }
    return out + definition.substr(from) + (not_null ? " NOT NULL" : "");
}

// What the rebuild cannot keep of the old definition of a column it changes; empty if none.
std::string UnkeptPart(const std::vector<Token>& tokens) {
    int depth = 0;
    std::string constraint;
    for (size_t k = 1; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        depth += token.Is("(") ? 1 : token.Is(")") ? -1 : 0;
        if (depth != 0)
            continue;
        for (const char* word : {"PRIMARY", "UNIQUE", "REFERENCES", "GENERATED", "AS"}) {
            if (token.Is(word))
                return "a column with " + std::string(word);
        }
        if (token.Is("CHECK")) {
            // The translators' own checks are named vtl_...; they follow the new type.
            if (constraint.size() < 4 || !SameName(constraint.substr(0, 4), "vtl_"))
                return "a column with a CHECK constraint";
            constraint.clear();
        } else if (token.Is("CONSTRAINT") && k + 1 < tokens.size()) {
            constraint = NameOf(tokens[k + 1]);
        }
    }
    return std::string();
}

// Whether a column definition compares without case (COLLATE NOCASE).
bool CaseBlind(const std::vector<Token>& tokens) {
    for (size_t k = 0; k + 1 < tokens.size(); ++k) {
        if (tokens[k].Is("COLLATE") && tokens[k + 1].Is("NOCASE"))
            return true;
    }
    return false;
}

} // namespace

OldColumn OldColumnOf(const TableSchema& schema, const std::string& column) {
    OldColumn old;
    std::vector<std::string> definitions;
    std::string tail;
    if (!Definitions(schema.sql, definitions, tail))
        return old;
    for (const std::string& definition : definitions) {
        const std::vector<Token> tokens = Significant(definition);
        if (tokens.empty() || IsTableConstraint(tokens[0]) || !tokens[0].IsName() ||
            !SameStoredName(NameOf(tokens[0]), column))
            continue;
        old.found = true;
        old.definition = definition;
        int depth = 0;
        for (size_t k = 1; k < tokens.size(); ++k) {
            depth += tokens[k].Is("(") ? 1 : tokens[k].Is(")") ? -1 : 0;
            if (depth != 0)
                continue;
            if (tokens[k].Is("NOT") && k + 1 < tokens.size() && tokens[k + 1].Is("NULL"))
                old.not_null = true;
            if (tokens[k].Is("DEFAULT") && k + 1 < tokens.size()) {
                size_t last = k + 1;
                if (tokens[last].Is("(")) {
                    for (int open = 0; last < tokens.size(); ++last) {
                        open += tokens[last].Is("(") ? 1 : tokens[last].Is(")") ? -1 : 0;
                        if (open == 0)
                            break;
                    }
                } else if ((tokens[last].Is("-") || tokens[last].Is("+")) &&
                           last + 1 < tokens.size()) {
                    ++last;
                }
                last = std::min(last, tokens.size() - 1);
                const size_t from = static_cast<size_t>(tokens[k].text.data() - definition.data());
                const size_t to =
                    static_cast<size_t>(tokens[last].text.data() - definition.data()) +
                    tokens[last].text.size();
                old.default_clause = " " + definition.substr(from, to - from);
            }
        }
        break;
    }
    return old;
}

std::string RebuiltTable(const TableSchema& schema, const std::vector<ColumnChange>& changes,
                         const std::string& checks, std::string& refusal) {
    std::vector<std::string> definitions;
    std::string tail;
    if (!Definitions(schema.sql, definitions, tail)) {
        refusal = "a table whose definition it cannot read";
        return std::string();
    }
    if (schema.referenced) {
        refusal = "a table that a foreign key refers to";
        return std::string();
    }
    for (const Token& token : Significant(schema.sql)) {
        if (token.Is("AUTOINCREMENT") || token.Is("WITHOUT")) {
            refusal = "a table with " + std::string(token.text);
            return std::string();
        }
    }
    const auto changed = [&](const std::string& name) {
        return std::find_if(changes.begin(), changes.end(), [&](const ColumnChange& change) {
            return SameStoredName(change.column, name);
        });
    };
    for (const ColumnChange& change : changes) {
        if (std::any_of(schema.indexed_columns.begin(), schema.indexed_columns.end(),
                        [&](const std::string& c) { return SameStoredName(c, change.column); })) {
            refusal = "a column of an index or a key";
            return std::string();
        }
        for (const auto& [name, sql] : schema.companions) {
            const std::vector<Token> tokens = Significant(sql);
            const bool index =
                tokens.size() > 2 && (tokens[1].Is("INDEX") || tokens[2].Is("INDEX"));
            if (index && std::any_of(tokens.begin(), tokens.end(), [&](const Token& token) {
                    return token.IsName() && SameStoredName(NameOf(token), change.column);
                })) {
                refusal = "a column of an index";
                return std::string();
            }
        }
    }
    const std::string temporary = std::string(kRebuiltTablePrefix) + schema.name;
    const std::string new_table = QuotedName(temporary);
    const std::string table = QuotedName(schema.name);
    std::string columns;
    std::string values;
    std::string created;
    size_t found = 0;
    for (const std::string& definition : definitions) {
        const std::vector<Token> tokens = Significant(definition);
        if (tokens.empty())
            continue;
        created += created.empty() ? "" : ", ";
        if (IsTableConstraint(tokens[0])) {
            for (const Token& token : tokens) {
                if (token.IsName() && changed(NameOf(token)) != changes.end()) {
                    refusal = "a column that a table constraint names";
                    return std::string();
                }
            }
            created += definition;
            continue;
        }
        columns += (columns.empty() ? "" : ", ") + std::string(tokens[0].text);
        const auto change = changed(NameOf(tokens[0]));
        values += (values.empty() ? "" : ", ") + (change == changes.end() || change->value.empty()
                                                      ? std::string(tokens[0].text)
                                                      : change->value);
        if (change == changes.end()) {
            created += definition;
            continue;
        }
        ++found;
        if (std::string unkept = UnkeptPart(tokens); !unkept.empty()) {
            refusal = unkept;
            return std::string();
        }
        if (change->keep_definition) {
            created += WithNullness(definition, change->not_null);
            continue;
        }
        created += change->definition;
        bool defaulted = false;
        bool collated = false;
        const std::vector<Token> new_tokens = Significant(change->definition);
        for (const Token& token : new_tokens) {
            defaulted = defaulted || token.Is("DEFAULT");
            collated = collated || token.Is("COLLATE");
        }
        // A text column that compared without case (as those of the shared tables do under
        // both personalities) goes on so where the new definition names no collation.
        if (!collated && new_tokens.size() > 1 &&
            IsCharacterTypeName(std::string(new_tokens[1].text)) && CaseBlind(tokens))
            created += " COLLATE NOCASE";
        if (!defaulted)
            created += OldColumnOf(schema, change->column).default_clause;
    }
    if (found != changes.size()) {
        refusal = "a column the table does not have";
        return std::string();
    }
    std::string out = checks + ";CREATE TABLE " + new_table + " (" + created + ")" + tail;
    for (const ColumnChange& change : changes)
        out += change.triggers ? change.triggers(new_table) : std::string();
    // The copy is led by a comment: a statement that begins with INSERT counts its rows among
    // the text's records affected (statement_run.cpp), and a change of the schema counts none.
    out += ";/* rows */ INSERT INTO " + new_table + " (rowid, " + columns + ") SELECT rowid, " +
           values + " FROM " + table;
    for (const ColumnChange& change : changes)
        out += ";" + DropDigitTriggers(new_table, QuotedName(change.column));
    out += ";DROP TABLE " + table + ";PRAGMA legacy_alter_table = ON;ALTER TABLE " + new_table +
           " RENAME TO " + table + ";PRAGMA legacy_alter_table = OFF";
    for (const auto& companion : schema.companions) {
        const bool own = std::any_of(changes.begin(), changes.end(), [&](const ColumnChange& c) {
            return !c.keep_definition && IsColumnTrigger(companion.first, schema.name, c.column);
        });
        if (!own)
            out += ";" + companion.second;
    }
    for (const ColumnChange& change : changes)
        out += change.triggers ? change.triggers(table) : std::string();
    return out.substr(1);
}

} // namespace platform::dbserver
