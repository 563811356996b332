#include "platform/dbserver/condition_forms.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_items.h"

#include <string>
#include <utility>
#include <vector>

namespace platform::dbserver {

namespace {

// MS SQL's name = value in a select list: the name's item and the end of the list's item.
struct NamedColumn {
    size_t name;
    size_t end;
};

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
                RefuseSelectList(SelectListBegin(i + 1), ListEnd(i + 1));
            } else if (Word(i, "SET") && IsUpdateSet(i)) {
                RefuseAssignedPredicates(i + 1, ListEnd(i + 1));
            } else if (Word(i, "VALUES")) {
                for (size_t row = i + 1; Symbol(row, "("); row = m_items.Match(row) + 2) {
                    for (const auto& [value, stop] : m_items.Split(row + 1, m_items.Match(row)))
                        RefuseValuePredicates(value, stop, Place::ValuesList);
                    if (!Symbol(m_items.Match(row) + 1, ","))
                        break;
                }
            } else if ((Word(i, "ORDER") || Word(i, "GROUP")) && Word(i + 1, "BY")) {
                for (const auto& [value, stop] : m_items.Split(i + 2, ListEnd(i + 2)))
                    RefuseValuePredicates(value, stop, Place::Clause);
            }
        }
    }

    // MS SQL's select list items name = value: each name's item and its item's end.
    std::vector<NamedColumn> NamedColumns() const {
        std::vector<NamedColumn> named;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (!Word(i, "SELECT"))
                continue;
            for (const auto& [item, stop] : m_items.Split(SelectListBegin(i + 1), ListEnd(i + 1))) {
                // A value that is a predicate stays, to be refused as one.
                if (IsNamedColumn(item, stop) && !HasPredicate(item + 2, stop))
                    named.push_back({item, stop});
            }
        }
        return named;
    }

private:
    enum class Kind { Value, Predicate };
    // Where a predicate stands that would be taken for a value; Oracle's answer depends on it.
    enum class Place {
        SelectList,    // an item of a select list (ORA-00923)
        Parenthesised, // in parentheses: an argument, a list's value, a grouped operand (ORA-00907)
        Clause,        // an assigned value of UPDATE, an item of ORDER BY or GROUP BY (ORA-00933)
        ValuesList,    // a value of INSERT's VALUES (ORA-00917)
        CaseResult,    // a CASE's operand or result (ORA-00905)
    };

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
            if (IsComparison(i)) {
                // A second comparison at its level would compare the first one's truth as a
                // value (a = b = c, EXISTS (...) IS NOT NULL); two operators in a row (a = = b)
                // lack an operand, which the translation answers.
                for (size_t k = Next(i); k < end; k = Next(k)) {
                    const bool adjacent = k == Next(i) && m_items.At(i).kind == TokenKind::Symbol &&
                                          m_items.At(k).kind == TokenKind::Symbol;
                    if (IsComparison(k) && !adjacent)
                        RefusePredicate(k, Place::Clause);
                }
                RefuseOperandPredicates(begin, end);
                return Kind::Predicate;
            }
        }
        if (Symbol(begin, "(") && m_items.Match(begin) + 1 == end && !IsQuery(begin + 1))
            return Classify(begin + 1, end - 1);
        return Kind::Value;
    }

    // The operands of the predicate [begin, end): what stands in parentheses (an argument, a
    // list's value, a grouped operand) or in a CASE is a value.
    void RefuseOperandPredicates(size_t begin, size_t end) const {
        for (size_t i = begin; i < end; i = Next(i))
            RefuseNestedPredicates(i);
    }

    // The values nested in the item at i: the arguments or values of a parenthesised group other
    // than a query, the operand and results of a CASE.
    void RefuseNestedPredicates(size_t i) const {
        if (Word(i, "CASE")) {
            RefuseCasePredicates(i);
        } else if (Symbol(i, "(") && !IsQuery(i + 1)) {
            for (const auto& [value, stop] : m_items.Split(i + 1, m_items.Match(i)))
                RefuseValuePredicates(value, stop, Place::Parenthesised);
        }
    }

    // A CASE's operand, the values its WHENs compare it with, and its results are values; the
    // conditions of a searched CASE are checked where Run meets its WHEN.
    void RefuseCasePredicates(size_t i) const {
        const size_t end = m_items.CaseEnd(i, m_items.size());
        const bool searched = Word(i + 1, "WHEN");
        size_t part = i + 1;
        bool condition = false;
        for (size_t k = i + 1; k <= end && k < m_items.size(); k = Next(k)) {
            const bool boundary = k == end || Word(k, "WHEN") || Word(k, "THEN") || Word(k, "ELSE");
            if (!boundary)
                continue;
            if (!condition)
                RefuseValuePredicates(part, k, Place::CaseResult);
            condition = searched && Word(k, "WHEN");
            part = k + 1;
        }
    }

    // Whether a comparison, NOT, AND or OR stands at the top level of [begin, end).
    bool HasPredicate(size_t begin, size_t end) const {
        for (size_t i = begin; i < end; i = Next(i)) {
            if (IsComparison(i) || Word(i, "AND") || Word(i, "OR") || Word(i, "NOT"))
                return true;
        }
        return false;
    }

    // [begin, end) is a value: a predicate at its top level is refused, and so is one in what it
    // nests.
    void RefuseValuePredicates(size_t begin, size_t end, Place place) const {
        for (size_t i = begin; i < end; i = Next(i)) {
            if (HasPredicate(i, i + 1))
                RefusePredicate(i, place);
            RefuseNestedPredicates(i);
        }
    }

    [[noreturn]] void RefusePredicate(size_t i, Place place) const {
        const Token& token = m_items.At(i);
        if (m_dialect == NumberDialect::MSSql) {
            if (token.kind == TokenKind::Word)
                throw ServerError(
                    ErrorKind::Syntax,
                    "Incorrect syntax near the keyword '" + std::string(token.text) + "'.", 156);
            throw ServerError(ErrorKind::Syntax,
                              "Incorrect syntax near '" + std::string(token.text) + "'.", 102);
        }
        switch (place) {
        case Place::SelectList:
            throw ServerError(ErrorKind::Syntax, "ORA-00923: FROM keyword not found where expected",
                              923);
        case Place::Parenthesised:
            throw ServerError(ErrorKind::Syntax, "ORA-00907: missing right parenthesis", 907);
        case Place::Clause:
            throw ServerError(ErrorKind::Syntax, "ORA-00933: SQL command not properly ended", 933);
        case Place::ValuesList:
            throw ServerError(ErrorKind::Syntax, "ORA-00917: missing comma", 917);
        case Place::CaseResult:
            break;
        }
        throw ServerError(ErrorKind::Syntax, "ORA-00905: missing keyword", 905);
    }

    // The SET of an UPDATE (not of a SET statement): an UPDATE stands before it in its statement.
    bool IsUpdateSet(size_t set) const {
        for (size_t i = set; i-- > 0;) {
            if (Word(i, "UPDATE"))
                return true;
            if (Symbol(i, ";") || Word(i, "SET") || Word(i, "SELECT") || Word(i, "WHERE"))
                return false;
        }
        return false;
    }

    // Each assignment target = value of an UPDATE's SET list: the value is one.
    void RefuseAssignedPredicates(size_t begin, size_t end) const {
        for (const auto& [assignment, stop] : m_items.Split(begin, end)) {
            for (size_t i = assignment; i < stop; i = Next(i)) {
                if (Symbol(i, "=")) {
                    RefuseValuePredicates(i + 1, stop, Place::Clause);
                    break;
                }
            }
        }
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
    // Where a list that begins at i ends (a select list, an UPDATE's SET list, the items of ORDER
    // BY or GROUP BY): at the clause that follows it, the ) around it or the statement's end.
    size_t ListEnd(size_t i) const {
        const size_t n = m_items.size();
        for (; i < n; i = Next(i)) {
            if (Symbol(i, ")") || Symbol(i, ";"))
                return i;
            const Token& token = m_items.At(i);
            if (token.kind == TokenKind::Word &&
                IsOneOf(token.text,
                        {"FROM", "INTO", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT",
                         "EXCEPT", "MINUS", "LIMIT", "FOR", "OPTION", "COMPUTE"}))
                return i;
        }
        return n;
    }

    // MS SQL's name = value as an item of a select list names its column: a plain name (not
    // qualified, no keyword) before the =.
    bool IsNamedColumn(size_t item, size_t stop) const {
        if (m_dialect != NumberDialect::MSSql || item + 2 >= stop || !Symbol(item + 1, "="))
            return false;
        const Token& name = m_items.At(item);
        return name.IsName() && !(name.kind == TokenKind::Word &&
                                  IsOneOf(name.text, {"NULL", "NOT", "CASE", "EXISTS", "SELECT"}));
    }

    // A predicate as an item of a select list, or within one: the server reads no value there.
    void RefuseSelectList(size_t begin, size_t end) const {
        for (const auto& [item, stop] : m_items.Split(begin, end)) {
            if (IsNamedColumn(item, stop)) {
                RefuseValuePredicates(item + 2, stop, Place::SelectList);
                continue;
            }
            // A text before = names the column too; the personality does not translate it.
            if (m_dialect == NumberDialect::MSSql && Symbol(item + 1, "=") &&
                m_items.At(item).kind == TokenKind::String)
                throw ServerError(ErrorKind::NotSupported,
                                  "not served by this personality: 'text' = value in a select "
                                  "list");
            RefuseValuePredicates(item, stop, Place::SelectList);
        }
    }

    const StatementItems& m_items;
    NumberDialect m_dialect;
};

} // namespace

void RefuseValueConditions(const StatementItems& items, NumberDialect dialect) {
    ConditionCheck(items, dialect).Run();
}

std::optional<std::string> WithNamedColumnsAsAliases(std::string_view statement,
                                                     const ParenthesisErrors& errors) {
    if (statement.find('=') == std::string_view::npos)
        return std::nullopt;
    std::optional<std::string> written;
    // A named column within another's value is written by the next round.
    for (bool nested = true; nested;) {
        const std::string_view text = written ? std::string_view(*written) : statement;
        const StatementItems items(text, errors);
        const std::vector<NamedColumn> named =
            ConditionCheck(items, NumberDialect::MSSql).NamedColumns();
        if (named.empty())
            break;
        const auto offset = [&](const Token& token) {
            return static_cast<size_t>(token.text.data() - text.data());
        };
        std::string out;
        size_t copied = 0;
        nested = false;
        for (const NamedColumn& column : named) {
            const Token& name = items.At(column.name);
            const Token& last = items.At(column.end - 1);
            if (offset(name) < copied) {
                nested = true;
                continue;
            }
            out.append(text.substr(copied, offset(name) - copied));
            out += items.Original(column.name + 2, column.end) + " AS " + std::string(name.text);
            copied = offset(last) + last.text.size();
        }
        out.append(text.substr(copied));
        written = std::move(out);
    }
    return written;
}

} // namespace platform::dbserver
