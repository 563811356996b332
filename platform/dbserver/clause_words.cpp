#include "platform/dbserver/clause_words.h"

#include "platform/dbserver/served_forms.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_items.h"

#include <sqlite3.h>
#include <string>

namespace platform::dbserver {

namespace {

// The engine's keywords that SQL Server reserves: its parser reads them as keywords wherever they
// stand, so that one standing where no form of the server takes it is its syntax error 156.
bool IsMSSqlReserved(std::string_view word) {
    return IsOneOf(word, {"ADD",          "ALL",
                          "ALTER",        "AND",
                          "AS",           "ASC",
                          "BEGIN",        "BETWEEN",
                          "BY",           "CASCADE",
                          "CASE",         "CHECK",
                          "COLLATE",      "COLUMN",
                          "COMMIT",       "CONSTRAINT",
                          "CREATE",       "CROSS",
                          "CURRENT",      "CURRENT_DATE",
                          "CURRENT_TIME", "CURRENT_TIMESTAMP",
                          "DATABASE",     "DEFAULT",
                          "DELETE",       "DESC",
                          "DISTINCT",     "DROP",
                          "ELSE",         "END",
                          "ESCAPE",       "EXCEPT",
                          "EXISTS",       "FOR",
                          "FOREIGN",      "FROM",
                          "FULL",         "GROUP",
                          "HAVING",       "IF",
                          "IN",           "INDEX",
                          "INNER",        "INSERT",
                          "INTERSECT",    "INTO",
                          "IS",           "JOIN",
                          "KEY",          "LEFT",
                          "LIKE",         "NOT",
                          "NULL",         "OF",
                          "ON",           "OR",
                          "ORDER",        "OUTER",
                          "PLAN",         "PRIMARY",
                          "REFERENCES",   "RESTRICT",
                          "RIGHT",        "ROLLBACK",
                          "SELECT",       "SET",
                          "TABLE",        "THEN",
                          "TO",           "TRANSACTION",
                          "TRIGGER",      "UNION",
                          "UNIQUE",       "UPDATE",
                          "VALUES",       "VIEW",
                          "WHEN",         "WHERE",
                          "WITH"});
}

class WordCheck {
public:
    WordCheck(const StatementItems& items, NumberDialect dialect)
        : m_items(items), m_dialect(dialect) {}

    void Run() const {
        // Oracle takes one statement a text; the translation refuses a text of several whole
        // (ORA-00911).
        if (!Ms()) {
            for (size_t i = 0; i < m_items.size(); i = m_items.Skip(i)) {
                if (Symbol(i, ";") && i + 1 < m_items.size())
                    return;
            }
        }
        size_t first = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (Symbol(i, ";")) {
                first = i + 1;
                continue;
            }
            const Token& token = m_items.At(i);
            RefuseEngineSchema(i, first);
            if (token.kind != TokenKind::Word)
                continue;
            if (!IsEngineKeyword(token.text) || StandsAsName(i))
                continue;
            const bool name = IsNameInUse(token.text) && !IsKeywordOfName(i);
            if (!name && !IsServedWord(m_dialect, token.text))
                RefuseWord(i, first);
            RefusePlace(i, first);
        }
    }

private:
    bool Word(size_t i, std::string_view word) const {
        return m_items.IsWord(i, m_items.size(), word);
    }
    bool Symbol(size_t i, std::string_view symbol) const {
        return m_items.IsSymbol(i, m_items.size(), symbol);
    }
    bool Ms() const { return m_dialect == NumberDialect::MSSql; }

    // A word before or after a dot is a name's part; one after AS an alias, unless it begins the
    // query AS introduces; one before its parenthesis a function's name that a function table
    // names (the database checks calls of the others).
    bool StandsAsName(size_t i) const {
        const Token& token = m_items.At(i);
        if ((i > 0 && Symbol(i - 1, ".")) || Symbol(i + 1, "."))
            return true;
        // MS SQL runs the procedure a text begins with when its first word is no keyword of the
        // server's (SAVEPOINT, ANALYZE): the translation answers it.
        if (Ms() && i == 0 && !IsMSSqlReserved(token.text))
            return true;
        if (i > 0 && Word(i - 1, "AS") && !IsOneOf(token.text, {"SELECT", "WITH", "VALUES"}))
            return true;
        return Symbol(i + 1, "(") && (FunctionResultOf(m_dialect, NameOf(token)) ||
                                      IsTranslationFunction(m_dialect, token.text));
    }

    // The engine's keywords that the module's own tables and settings use as names: served as
    // names, refused where the engine reads them as its keywords (NO ACTION of a foreign key,
    // CREATE TEMP TABLE, NULLS FIRST, FOR EACH ROW).
    bool IsKeywordOfName(size_t i) const {
        const Token& token = m_items.At(i);
        if (token.Is("ACTION"))
            return i > 0 && Word(i - 1, "NO");
        if (token.Is("NO"))
            return Word(i + 1, "ACTION");
        if (token.Is("TEMP") || token.Is("TEMPORARY"))
            return i > 0 && Word(i - 1, "CREATE");
        if (token.Is("FIRST") || token.Is("LAST"))
            return i > 0 && Word(i - 1, "NULLS");
        if (token.Is("ROW"))
            return i > 0 && (Word(i - 1, "EACH") || Word(i - 1, "CURRENT"));
        return false;
    }

    // The module's names among the engine's keywords that no row serves.
    static bool IsNameInUse(std::string_view word) {
        return IsOneOf(word, {"ACTION", "NO", "TEMP", "TEMPORARY", "FIRST", "LAST", "ROW"});
    }

    [[noreturn]] void RefuseWord(size_t i, size_t first) const {
        const Token& token = m_items.At(i);
        const std::string word(token.text);
        const bool created = i > 0 && i - 1 == first && Word(first, "CREATE");
        // Neither server has a temporary table of this name.
        if (created && (token.Is("TEMP") || token.Is("TEMPORARY"))) {
            if (Ms())
                throw ServerError(ErrorKind::Syntax,
                                  "Unknown object type '" + word +
                                      "' used in a CREATE, DROP, or ALTER statement.",
                                  343);
            throw ServerError(ErrorKind::Syntax, "ORA-00901: invalid CREATE command", 901);
        }
        // The server takes these in forms of its own that no row serves: a reference's cascading
        // action, a cursor's CURRENT OF and FOR clauses, its IF statement.
        const bool server_form =
            IsOneOf(word, {"CASCADE", "CURRENT", "FOR"}) || (token.Is("IF") && i == first);
        if (Ms() && IsMSSqlReserved(word) && !server_form)
            throw ServerError(ErrorKind::Syntax,
                              "Incorrect syntax near the keyword '" + word + "'.", 156);
        if (created)
            NotServed("CREATE " + Upper(word) +
                      (Word(i + 1, "TABLE") || Word(i + 1, "VIEW")
                           ? " " + Upper(std::string(m_items.At(i + 1).text))
                           : ""));
        NotServed(Upper(word));
    }

    // A name of main. or temp. names the engine's own schema, unless the statement names a table
    // or an alias so; under MS SQL also quoted ([main]., "main."), which Oracle's names of
    // quoted schemas answer themselves.
    void RefuseEngineSchema(size_t i, size_t first) const {
        const Token& token = m_items.At(i);
        if (!token.IsName() || (!Ms() && token.kind != TokenKind::Word) || !Symbol(i + 1, ".") ||
            (i > 0 && Symbol(i - 1, ".")))
            return;
        const std::string name = NameOf(token);
        if (!SameName(name, "main") && !SameName(name, "temp"))
            return;
        const size_t end = m_items.StatementEnd(first);
        for (size_t k = first; k < end; ++k) {
            if (m_items.At(k).IsName() && SameName(NameOf(m_items.At(k)), name) &&
                !Symbol(k + 1, ".") && !(k > 0 && Symbol(k - 1, ".")))
                return;
        }
        NotServed("the engine's schema " + name + ".");
    }

    // The places where a served word is taken: VALUES only after INSERT INTO a table and its
    // column list; no WHERE of a partial index; no FROM of an UPDATE under Oracle; no schema of
    // the engine's (main., temp.).
    void RefusePlace(size_t i, size_t first) const {
        const Token& token = m_items.At(i);
        if (token.Is("VALUES") && !FollowsInsertInto(i)) {
            if (Ms())
                throw ServerError(
                    ErrorKind::Syntax,
                    "Incorrect syntax near the keyword '" + std::string(token.text) + "'.", 156);
            NotServed("VALUES outside INSERT ... VALUES");
        }
        const bool index =
            Word(first, "CREATE") &&
            (Word(first + 1, "INDEX") || (Word(first + 1, "UNIQUE") && Word(first + 2, "INDEX")));
        if (token.Is("WHERE") && index) {
            if (Ms())
                throw ServerError(
                    ErrorKind::Syntax,
                    "Incorrect syntax near the keyword '" + std::string(token.text) + "'.", 156);
            NotServed("CREATE INDEX ... WHERE");
        }
        if (!Ms() && token.Is("FROM") && Word(first, "UPDATE") && AtTopLevel(first, i))
            throw ServerError(ErrorKind::Syntax, "ORA-00933: SQL command not properly ended", 933);
    }

    // Whether the VALUES at i follows INSERT INTO name [(columns)].
    bool FollowsInsertInto(size_t i) const {
        size_t name = i;
        if (i > 0 && Symbol(i - 1, ")")) {
            name = i - 1;
            while (name > 0 && !(Symbol(name, "(") && m_items.Match(name) == i - 1))
                --name;
        }
        if (name == 0 || !m_items.At(name - 1).IsName())
            return false;
        size_t start = name - 1;
        while (start >= 2 && Symbol(start - 1, ".") && m_items.At(start - 2).IsName())
            start -= 2;
        return start > 0 && Word(start - 1, "INTO");
    }

    // Whether item i stands outside every parenthesis of the statement that begins at first.
    bool AtTopLevel(size_t first, size_t i) const {
        size_t k = first;
        while (k < i)
            k = m_items.Skip(k);
        return k == i;
    }

    static std::string Upper(std::string word) {
        for (char& c : word)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        return word;
    }

    [[noreturn]] static void NotServed(const std::string& form) {
        throw ServerError(ErrorKind::NotSupported, "not served by this personality: " + form);
    }

    const StatementItems& m_items;
    NumberDialect m_dialect;
};

} // namespace

bool IsEngineKeyword(std::string_view word) {
    return sqlite3_keyword_check(word.data(), static_cast<int>(word.size())) != 0;
}

void RefuseUnservedWords(const StatementItems& items, NumberDialect dialect) {
    WordCheck(items, dialect).Run();
}

} // namespace platform::dbserver
