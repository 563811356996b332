#include "platform/dbserver/condition_forms.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_items.h"

#include <string>

namespace platform::dbserver {

namespace {

class ConditionCheck {
public:
    ConditionCheck(const StatementItems& items, NumberDialect dialect)
        : m_items(items), m_dialect(dialect) {}

    void Run() const {
        const size_t n = m_items.size();
        for (size_t i = 0; i < n; ++i) {
            if (Word(i, "WHERE") || Word(i, "HAVING") || (Word(i, "ON") && IsJoinOn(i))) {
                RequireCondition(i + 1, ConditionEnd(i + 1, {}));
            } else if (Word(i, "CASE") && Word(i + 1, "WHEN")) {
                const size_t end = m_items.CaseEnd(i, n);
                for (size_t k = i + 1; k < end; k = Next(k)) {
                    if (Word(k, "WHEN"))
                        RequireCondition(k + 1, ConditionEnd(k + 1, end));
                }
            } else if (Word(i, "SELECT")) {
                RefusePredicatesIn(SelectListBegin(i + 1), SelectListEnd(i + 1));
            }
        }
    }

private:
    enum class Kind { Value, Predicate };

    bool Word(size_t i, std::string_view word) const {
        return m_items.IsWord(i, m_items.size(), word);
    }
    bool Symbol(size_t i, std::string_view symbol) const {
        return m_items.IsSymbol(i, m_items.size(), symbol);
    }
    // The item after the one at i, a parenthesised group or a CASE ... END taken whole.
    size_t Next(size_t i) const {
        if (Word(i, "CASE")) {
            const size_t end = m_items.CaseEnd(i, m_items.size());
            return end < m_items.size() ? end + 1 : end;
        }
        return m_items.Skip(i);
    }
    bool IsComparison(size_t i) const {
        // The engine's -> and ->> are an operator of no row, refused as such.
        if (i > 0 && (Symbol(i, ">") || Symbol(i, ">>")) && Symbol(i - 1, "-") &&
            m_items.Lead(i).empty())
            return false;
        for (std::string_view symbol : {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>", "^="}) {
            if (Symbol(i, symbol))
                return true;
        }
        return Word(i, "IN") || Word(i, "LIKE") || Word(i, "BETWEEN") || Word(i, "IS") ||
               Word(i, "EXISTS") || Word(i, "GLOB") || Word(i, "MATCH") || Word(i, "REGEXP");
    }
    bool IsQuery(size_t i) const { return Word(i, "SELECT") || Word(i, "WITH"); }

    // A join's ON: a JOIN stands before it in the same FROM clause.
    bool IsJoinOn(size_t on) const {
        size_t i = on;
        while (i-- > 0) {
            if (Word(i, "JOIN"))
                return true;
            if (Word(i, "FROM") || Word(i, "SELECT") || Symbol(i, ";") || Symbol(i, "(") ||
                Word(i, "CREATE") || Word(i, "GRANT") || Word(i, "REVOKE"))
                return false;
        }
        return false;
    }

    // Where the condition that begins at i ends: at the clause that follows it, the ) around it,
    // the end of the statement, or the THEN of a WHEN.
    size_t ConditionEnd(size_t i, size_t bound) const {
        const size_t n = m_items.size();
        const size_t end = bound ? bound : n;
        for (; i < end; i = Next(i)) {
            if (Symbol(i, ")") || Symbol(i, ";"))
                return i;
            const Token& token = m_items.At(i);
            if (token.kind == TokenKind::Word &&
                IsOneOf(token.text,
                        {"GROUP", "ORDER",     "HAVING", "UNION",   "INTERSECT", "EXCEPT", "MINUS",
                         "THEN",  "WINDOW",    "LIMIT",  "JOIN",    "INNER",     "LEFT",   "RIGHT",
                         "FULL",  "CROSS",     "OUTER",  "WHERE",   "CONNECT",   "START",  "FOR",
                         "ON",    "RETURNING", "OPTION", "COMPUTE", "ELSE",      "END",    "WHEN"}))
                return i;
        }
        return end;
    }

    // A statement's text near the item after [begin, end), or its last one at the end.
    std::string Near(size_t begin, size_t end) const {
        if (end < m_items.size())
            return std::string(m_items.At(end).text);
        return end > begin ? std::string(m_items.At(end - 1).text) : std::string();
    }

    [[noreturn]] void RefuseValue(size_t begin, size_t end) const {
        if (m_dialect == NumberDialect::MSSql)
            throw ServerError(ErrorKind::Syntax,
                              "An expression of non-boolean type specified in a context where a "
                              "condition is expected, near '" +
                                  Near(begin, end) + "'.",
                              4145);
        throw ServerError(ErrorKind::Syntax, "ORA-00920: invalid relational operator", 920);
    }

    void RequireCondition(size_t begin, size_t end) const {
        if (begin < end && Classify(begin, end) == Kind::Value)
            RefuseValue(begin, end);
    }

    // Whether [begin, end) is a predicate or a value; a value standing as an operand of NOT,
    // AND or OR is refused.
    Kind Classify(size_t begin, size_t end) const {
        // AND and OR at this level, the AND of a BETWEEN excepted.
        bool between = false;
        bool joined = false;
        size_t part = begin;
        for (size_t i = begin; i < end; i = Next(i)) {
            if (Word(i, "BETWEEN")) {
                between = true;
            } else if (Word(i, "AND") && between) {
                between = false;
            } else if (Word(i, "AND") || Word(i, "OR")) {
                RequireCondition(part, i);
                if (part == i)
                    RefuseValue(part, i);
                joined = true;
                part = i + 1;
            }
        }
        if (joined) {
            RequireCondition(part, end);
            return Kind::Predicate;
        }
        if (Word(begin, "NOT")) {
            RequireCondition(begin + 1, end);
            return Kind::Predicate;
        }
        for (size_t i = begin; i < end; i = Next(i)) {
            if (IsComparison(i))
                return Kind::Predicate;
        }
        if (Symbol(begin, "(") && m_items.Match(begin) + 1 == end && !IsQuery(begin + 1))
            return Classify(begin + 1, end - 1);
        return Kind::Value;
    }

    // The select list that follows SELECT at i: after DISTINCT / ALL and MS SQL's TOP.
    size_t SelectListBegin(size_t i) const {
        if (Word(i, "DISTINCT") || Word(i, "ALL"))
            ++i;
        if (m_dialect == NumberDialect::MSSql && Word(i, "TOP")) {
            i = m_items.Skip(i + 1);
            if (Word(i, "PERCENT"))
                ++i;
            if (Word(i, "WITH") && Word(i + 1, "TIES"))
                i += 2;
        }
        return i;
    }
    size_t SelectListEnd(size_t i) const {
        const size_t n = m_items.size();
        for (; i < n; i = Next(i)) {
            if (Symbol(i, ")") || Symbol(i, ";"))
                return i;
            const Token& token = m_items.At(i);
            if (token.kind == TokenKind::Word &&
                IsOneOf(token.text, {"FROM", "INTO", "WHERE", "GROUP", "ORDER", "HAVING", "UNION",
                                     "INTERSECT", "EXCEPT", "MINUS", "LIMIT", "FOR"}))
                return i;
        }
        return n;
    }

    // A predicate as an item of a select list: the server reads no value there.
    void RefusePredicatesIn(size_t begin, size_t end) const {
        for (const auto& [item, stop] : m_items.Split(begin, end)) {
            for (size_t i = item; i < stop; i = Next(i)) {
                const bool joining = Word(i, "AND") || Word(i, "OR") || Word(i, "NOT");
                if (!IsComparison(i) && !joining)
                    continue;
                if (m_dialect == NumberDialect::Oracle)
                    throw ServerError(ErrorKind::Syntax,
                                      "ORA-00923: FROM keyword not found where expected", 923);
                // MS SQL's name = value names the column; the personality does not translate it.
                if (Symbol(i, "=") && i == item + 1 &&
                    (m_items.At(item).IsName() || m_items.At(item).kind == TokenKind::String))
                    throw ServerError(ErrorKind::NotSupported,
                                      "not served by this personality: name = value in a select "
                                      "list");
                throw ServerError(
                    ErrorKind::Syntax,
                    "Incorrect syntax near '" + std::string(m_items.At(i).text) + "'.", 102);
            }
        }
    }

    const StatementItems& m_items;
    NumberDialect m_dialect;
};

} // namespace

void RefuseValueConditions(const StatementItems& items, NumberDialect dialect) {
    ConditionCheck(items, dialect).Run();
}

} // namespace platform::dbserver
