/*
 * Rewrites one query at a time: the statement is cut into pieces with their offsets and
 * parenthesis depth, the first marker leads back to the WHERE and FROM around it, and a new text
 * is put together from slices of the old one. That text is then cut up afresh, since the old
 * offsets no longer fit it, and the search starts again until no marker is found. Depth is what
 * keeps a query's clauses apart from those of its subqueries. A query that does not fit the
 * pattern ends in a thrown ServerError, not in a partial rewrite.
 */
#include "platform/dbserver/oracle_outer_joins.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_tokenizer.h"
#include "platform/dbserver/statement_items.h"

#include <utility>
#include <vector>

namespace platform::dbserver {

namespace {

[[noreturn]] void Refuse(const std::string& construct) {
    throw ServerError(ErrorKind::NotSupported,
                      "The Oracle statement translator cannot handle " + construct + ".");
}

// A token of the statement other than white space and comments, where it stands and how deep in
// parentheses (a parenthesis at the depth of what surrounds it).
struct Piece {
    Token token;
    size_t begin = 0, end = 0;
    int depth = 0;
};

// The token texts are views into the statement, which is why subtracting pointers gives the
// offset; the statement has to outlive the pieces. In "f(a)" the f and both parentheses have depth
// 0, the a has depth 1.
std::vector<Piece> Pieces(std::string_view statement) {
    std::vector<Piece> pieces;
    Tokenizer tokens(statement);
    Token token;
    int depth = 0;
    while (tokens.Next(token)) {
        if (token.kind == TokenKind::Space || token.kind == TokenKind::Comment)
            continue;
        const size_t begin = static_cast<size_t>(token.text.data() - statement.data());
        if (token.Is(")"))
            --depth;
        pieces.push_back({token, begin, begin + token.text.size(), depth});
        if (token.Is("("))
            ++depth;
    }
    return pieces;
}

class Rewriter {
public:
    explicit Rewriter(std::string_view statement)
        : m_text(statement), m_pieces(Pieces(statement)) {}

    // The index of the first (+), or none.
    std::optional<size_t> FirstMarker() const {
        for (size_t k = 0; k + 2 < m_pieces.size(); ++k) {
            if (IsMarker(k))
                return k;
        }
        return std::nullopt;
    }

    // The statement with the query that holds the (+) at marker rewritten.
    std::string Rewrite(size_t marker) const {
        // The marker's opening parenthesis has the depth of the condition around it, hence that of
        // its query's WHERE. A first marker inside a function, as in NVL(b.x(+), 0), is deeper
        // than the WHERE: the walk back meets the function's own parenthesis and refuses.
        const int depth = m_pieces[marker].depth;
        // WHERE, FROM and SELECT of the query, at its depth, before the marker.
        const auto back = [&](size_t from, std::string_view word) {
            // Deeper pieces are passed over, so the WHERE or FROM of a subquery is not taken for
            // this query's; a shallower piece means that the query's start has been passed.
            for (size_t k = from; k-- > 0;) {
                if (m_pieces[k].depth < depth)
                    break;
                if (m_pieces[k].depth == depth && m_pieces[k].token.Is(word))
                    return k;
            }
            Refuse("(+) outside the WHERE of a query");
        };
        const size_t where = back(marker, "WHERE");
        const size_t from = back(where, "FROM");
        // The end of the WHERE: the query's next clause, its closing parenthesis or the end.
        size_t end = where + 1;
        for (; end < m_pieces.size(); ++end) {
            const Piece& p = m_pieces[end];
            if (p.depth < depth)
                break;
            if (p.depth == depth && p.token.kind == TokenKind::Word &&
                IsOneOf(p.token.text, {"GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT",
                                       "CONNECT", "START", "FOR"}))
                break;
        }
        // The tables of FROM and their names or aliases.
        std::vector<std::pair<size_t, size_t>> tables = Split(from + 1, where, depth, ",");
        std::vector<std::string> names;
        for (const auto& [b, e] : tables) {
            // Looks at every depth, so a JOIN inside a derived table is refused as well.
            for (size_t k = b; k < e; ++k) {
                if (m_pieces[k].token.Is("JOIN"))
                    Refuse("(+) beside a JOIN");
            }
            // Split leaves no empty part, so e - 1 lies within this item. The last piece is the
            // alias, or the table where there is none: e for "emp e", emp for "scott.emp".
            if (!m_pieces[e - 1].token.IsName())
                Refuse("(+) beside a table without a name");
            names.push_back(NameOf(m_pieces[e - 1].token));
        }
        // The conditions, and which table each one's (+) marks.
        std::vector<std::pair<size_t, size_t>> conditions = Split(where + 1, end, depth, "AND");
        // -1 is a condition without (+), which stays in the WHERE; another value is an index into
        // tables and names, which run in parallel.
        std::vector<int> marks(conditions.size(), -1);
        for (size_t c = 0; c < conditions.size(); ++c) {
            const auto [b, e] = conditions[c];
            for (size_t k = b; k < e; ++k) {
                // OR binds more weakly than AND, so the split at AND has already torn "a OR b AND
                // c" apart. That holds for conditions without a marker too; an OR in parentheses
                // is deeper and stays whole.
                if (m_pieces[k].depth == depth && m_pieces[k].token.Is("OR"))
                    Refuse("(+) in a condition joined by OR");
                if (!IsMarker(k))
                    continue;
                // The marker has to follow name, point and column within this condition. The
                // length is tested first, as k - 3 could otherwise wrap below zero or reach into
                // the condition before.
                if (k < b + 3 || !m_pieces[k - 2].token.Is(".") || !m_pieces[k - 3].token.IsName())
                    Refuse("(+) after a column without its table's name");
                const std::string table = NameOf(m_pieces[k - 3].token);
                int found = -1;
                for (size_t t = 0; t < names.size(); ++t) {
                    if (SameName(names[t], table))
                        found = static_cast<int>(t);
                }
                // A name that is not in the FROM list ends here too, under the same message.
                if (found < 0 || (marks[c] >= 0 && marks[c] != found))
                    Refuse("(+) on the columns of two tables in one condition");
                marks[c] = found;
            }
        }
        // From "SELECT * FROM a, b WHERE a.id = b.id(+) AND a.x = 1" joined becomes "a", outer "
        // LEFT JOIN b ON (a.id = b.id)" and rest " WHERE a.x = 1".
        std::string joined;
        std::string outer;
        for (size_t t = 0; t < tables.size(); ++t) {
            std::string on;
            for (size_t c = 0; c < conditions.size(); ++c) {
                if (marks[c] == static_cast<int>(t))
                    on += (on.empty() ? "(" : " AND (") +
                          WithoutMarkers(conditions[c].first, conditions[c].second) + ")";
            }
            const std::string table = Text(tables[t].first, tables[t].second);
            if (on.empty())
                joined += (joined.empty() ? "" : ", ") + table;
            else
                outer += " LEFT JOIN " + table + " ON " + on;
        }
        if (joined.empty())
            Refuse("(+) on every table of a query");
        std::string rest;
        for (size_t c = 0; c < conditions.size(); ++c) {
            if (marks[c] < 0)
                rest += (rest.empty() ? " WHERE " : " AND ") +
                        Text(conditions[c].first, conditions[c].second);
        }
        // With no clause after the WHERE, blanks and comments behind the last piece are dropped.
        // The slices leave out the white space before the tail, so a blank is put in its place.
        const size_t tail = end < m_pieces.size() ? m_pieces[end].begin : m_text.size();
        return std::string(m_text.substr(0, m_pieces[from].end)) + " " + joined + outer + rest +
               (tail < m_text.size() ? " " : "") + std::string(m_text.substr(tail));
    }

private:
    // The parts are separate pieces, so "( + )" with blanks inside is a marker as well.
    bool IsMarker(size_t k) const {
        return k + 2 < m_pieces.size() && m_pieces[k].token.Is("(") &&
               m_pieces[k + 1].token.Is("+") && m_pieces[k + 2].token.Is(")");
    }

    // The pieces [begin, end) split at each separator of the depth (the AND of a BETWEEN
    // excepted).
    std::vector<std::pair<size_t, size_t>> Split(size_t begin, size_t end, int depth,
                                                 std::string_view separator) const {
        // "x BETWEEN 1 AND 5 AND y = 2" gives two parts: the first AND only clears the flag, the
        // second one splits. Empty parts are refused because the callers read the piece at end - 1
        // of each part.
        std::vector<std::pair<size_t, size_t>> parts;
        size_t start = begin;
        bool between = false;
        for (size_t k = begin; k < end; ++k) {
            const Piece& p = m_pieces[k];
            if (p.depth != depth)
                continue;
            if (p.token.Is("BETWEEN"))
                between = true;
            else if (p.token.Is(separator) && between)
                between = false;
            else if (p.token.Is(separator)) {
                if (k == start)
                    Refuse("an empty list item beside (+)");
                parts.emplace_back(start, k);
                start = k + 1;
            }
        }
        if (start >= end)
            Refuse("an empty list item beside (+)");
        parts.emplace_back(start, end);
        return parts;
    }

    std::string Text(size_t begin, size_t end) const {
        return std::string(
            m_text.substr(m_pieces[begin].begin, m_pieces[end - 1].end - m_pieces[begin].begin));
    }

    std::string WithoutMarkers(size_t begin, size_t end) const {
        std::string out;
        size_t from = m_pieces[begin].begin;
        for (size_t k = begin; k < end; ++k) {
            if (!IsMarker(k))
                continue;
            out += m_text.substr(from, m_pieces[k].begin - from);
            from = m_pieces[k + 2].end;
            // Together with the loop's own step this passes all three pieces of the marker.
            k += 2;
        }
        return out + std::string(m_text.substr(from, m_pieces[end - 1].end - from));
    }

    std::string_view m_text;
    std::vector<Piece> m_pieces;
};

} // namespace

std::optional<std::string> WithAnsiOuterJoins(std::string_view statement) {
    // Spares most statements the tokenizer; a plus in arithmetic gets past this test, but then no
    // marker is found and the result is still none.
    if (statement.find('+') == std::string_view::npos)
        return std::nullopt;
    std::optional<std::string> text;
    for (;;) {
        // The rewriter holds views into the current text. Rewrite returns a string of its own
        // before the assignment below replaces that text, and the rewriter is not used afterwards.
        const Rewriter rewriter(text ? std::string_view(*text) : statement);
        const std::optional<size_t> marker = rewriter.FirstMarker();
        if (!marker)
            return text;
        text = rewriter.Rewrite(*marker);
    }
}

} // namespace platform::dbserver
