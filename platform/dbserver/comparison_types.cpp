#include "platform/dbserver/comparison_types.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/oracle_names.h"
#include "platform/dbserver/served_forms.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_literals.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>

namespace platform::dbserver {

namespace {

bool IsArithmetic(const Token& token) {
    return token.kind == TokenKind::Symbol &&
           IsOneOf(token.text, {"+", "-", "*", "/", "%", "&", "|", "^", "||"});
}

bool IsComparisonSymbol(const Token& token) {
    return token.kind == TokenKind::Symbol &&
           IsOneOf(token.text, {"=", "<>", "!=", "<", ">", "<=", ">="});
}

// The name of a declared type: its text up to a parenthesis or a blank.
std::string_view TypeName(std::string_view declared) {
    size_t length = 0;
    while (length < declared.size() && declared[length] != '(' && declared[length] != ' ')
        ++length;
    return declared.substr(0, length);
}

bool IsTimeTypeName(std::string_view declared) {
    return IsOneOf(TypeName(declared), {"datetime", "smalldatetime", "DATE", "TIMESTAMP"});
}

bool IsBinaryTypeName(std::string_view declared) {
    return IsOneOf(TypeName(declared), {"BLOB", "BINARY", "VARBINARY", "IMAGE", "RAW", "LONG RAW"});
}

bool IsNumberTypeName(std::string_view declared) {
    return IsOneOf(TypeName(declared),
                   {"NUMBER", "NUMERIC", "DECIMAL", "INTEGER", "INT", "SMALLINT", "TINYINT",
                    "BIGINT", "FLOAT", "REAL", "DOUBLE", "MONEY", "SMALLMONEY", "BIT"});
}

// The wider of two MS SQL number types as the server ranks them: float over the decimals over
// the integer types (bigint over int over smallint over tinyint over bit); of two decimals the
// one of more fraction digits.
std::string Wider(const std::string& a, const std::string& b) {
    const auto rank = [](const std::string& type) {
        const std::string_view name = TypeName(type);
        if (IsOneOf(name, {"float", "real"}))
            return 10;
        if (IsOneOf(name, {"numeric", "decimal", "money", "smallmoney"}))
            return 9;
        if (IsOneOf(name, {"bigint"}))
            return 4;
        if (IsOneOf(name, {"int", "integer"}))
            return 3;
        return IsOneOf(name, {"smallint"}) ? 2 : IsOneOf(name, {"tinyint"}) ? 1 : 0;
    };
    const auto scale = [](const std::string& type) {
        const size_t comma = type.find(',');
        return comma == std::string::npos ? 0 : std::atoi(type.c_str() + comma + 1);
    };
    if (a.empty() || rank(b) > rank(a) || (rank(a) == 9 && rank(b) == 9 && scale(b) > scale(a)))
        return b;
    return a;
}

// What the statement shows of an operand's type.
struct OperandType {
    enum class Kind { Unknown, Number, Text, Time, Binary, Stored };
    Kind kind = Kind::Unknown;
    bool null = false;  // the literal NULL or a marker bound to NULL
    bool named = false; // a column that a table or derived table of the statement has
    std::string number; // the MS SQL number type of a number
    bool text_literal = false;
    bool column = false; // a column reference alone
    bool padded = false; // a column of a blank-padded type (Oracle's CHAR and NCHAR)
};

class Typing {
public:
    Typing(const StatementItems& items, size_t begin, size_t end, NumberDialect dialect,
           const KeywordAt& keyword, const StoredNameAt& stored_name, const ColumnTypes& types,
           std::string_view marker_kinds, ComparisonTyping& typing)
        : m_items(items), m_begin(begin), m_end(end), m_dialect(dialect), m_keyword(keyword),
          m_stored_name(stored_name), m_types(types), m_marker_kinds(marker_kinds),
          m_typing(typing) {}

    void Run() {
        // A definition's checks name the columns it defines, which no table holds yet.
        m_refuse_untyped =
            !(m_items.IsWord(m_begin, m_end, "CREATE") || m_items.IsWord(m_begin, m_end, "ALTER"));
        FindSegments();
        InsertedTexts();
        for (size_t k = m_begin; k < m_end; ++k) {
            if (IsComparisonSymbol(At(k))) {
                const size_t left = LeftOperand(k);
                const size_t right_end = RightOperandEnd(k + 1);
                if (left != kNoItem && right_end > k + 1) {
                    if (IsAssignment(k))
                        Assign(left, k, right_end);
                    else
                        Decide(left, k, {{k + 1, right_end}});
                }
                continue;
            }
            if (IsArithmetic(At(k))) {
                Reckon(k);
                continue;
            }
            if (m_items.IsWord(k, m_end, "CASE")) {
                ResultsOfOneType(k);
                SimpleCase(k);
                continue;
            }
            if (m_dialect == NumberDialect::MSSql &&
                (m_items.IsWord(k, m_end, "FLOOR") || m_items.IsWord(k, m_end, "CEILING")) &&
                m_items.IsSymbol(k + 1, m_end, "(")) {
                WholeOfExact(k);
                continue;
            }
            if (m_dialect == NumberDialect::Oracle &&
                (m_items.IsWord(k, m_end, "GREATEST") || m_items.IsWord(k, m_end, "LEAST") ||
                 m_items.IsWord(k, m_end, "NVL")) &&
                m_items.IsSymbol(k + 1, m_end, "(")) {
                OfFirstArgumentType(k);
                continue;
            }
            if (m_items.IsWord(k, m_end, "COALESCE") && m_items.IsSymbol(k + 1, m_end, "(")) {
                ResultsOfOneType(k);
                continue;
            }
            if ((m_items.IsWord(k, m_end, "CAST") ||
                 (m_dialect == NumberDialect::MSSql && m_items.IsWord(k, m_end, "CONVERT"))) &&
                m_items.IsSymbol(k + 1, m_end, "(")) {
                CharacterCast(k);
                continue;
            }
            if (m_dialect == NumberDialect::MSSql && m_items.IsWord(k, m_end, "ISNULL") &&
                m_items.IsSymbol(k + 1, m_end, "(")) {
                ResultsOfOneType(k);
                SizedReplacement(k);
                continue;
            }
            if (m_items.IsWord(k, m_end, "LIKE")) {
                Like(k);
                continue;
            }
            if (m_dialect == NumberDialect::Oracle && m_items.IsSymbol(k + 1, m_end, "(") &&
                (m_items.IsWord(k, m_end, "TO_NUMBER") || m_items.IsWord(k, m_end, "TO_CHAR") ||
                 m_items.IsWord(k, m_end, "TO_DATE"))) {
                ConversionCall(k);
                continue;
            }
            if (m_items.IsWord(k, m_end, "NULLIF") && m_items.IsSymbol(k + 1, m_end, "(")) {
                NullIf(k);
                continue;
            }
            if (m_items.IsWord(k, m_end, "SELECT") && !IsSetOperator(k - 1) &&
                !((m_items.IsWord(k - 1, m_end, "ALL") ||
                   m_items.IsWord(k - 1, m_end, "DISTINCT")) &&
                  IsSetOperator(k - 2))) {
                Compound(k);
                continue;
            }
            if ((m_items.IsWord(k, m_end, "SUM") || m_items.IsWord(k, m_end, "AVG")) &&
                m_items.IsSymbol(k + 1, m_end, "(")) {
                Aggregate(k);
                continue;
            }
            const bool between = m_items.IsWord(k, m_end, "BETWEEN");
            const bool in = m_items.IsWord(k, m_end, "IN") && m_items.IsSymbol(k + 1, m_end, "(");
            if (!between && !in)
                continue;
            const size_t stop = m_items.IsWord(k - 1, m_end, "NOT") ? k - 1 : k;
            const size_t left = LeftOperand(stop);
            if (left == kNoItem)
                continue;
            std::vector<std::pair<size_t, size_t>> others;
            if (between) {
                const size_t low_end = RightOperandEnd(k + 1);
                if (low_end == k + 1 || !m_items.IsWord(low_end, m_end, "AND"))
                    continue;
                const size_t high_end = RightOperandEnd(low_end + 1);
                if (high_end == low_end + 1)
                    continue;
                others = {{k + 1, low_end}, {low_end + 1, high_end}};
            } else if (m_items.IsWord(k + 2, m_end, "SELECT")) {
                const auto column = SelectedColumn(k + 2, m_items.Match(k + 1));
                if (column.first == kNoItem)
                    continue;
                others = {column};
            } else {
                others = m_items.Split(k + 2, m_items.Match(k + 1));
            }
            Decide(left, stop, others);
        }
    }

private:
    const Token& At(size_t i) const { return m_items.At(i); }

    // The one column [begin, end) that the query SELECT [DISTINCT | ALL] [TOP n] ... [begin of
    // select, end) selects; {kNoItem, kNoItem} for a query of several columns.
    std::pair<size_t, size_t> SelectedColumn(size_t select, size_t end) const {
        const size_t first = SelectListBegin(select, end);
        size_t from = first;
        while (from < end && !EndsSelectList(from, end)) {
            if (m_items.IsSymbol(from, end, ","))
                return {kNoItem, kNoItem};
            from = m_items.IsWord(from, end, "CASE") ? m_items.CaseEnd(from, end) + 1
                                                     : m_items.Skip(from);
        }
        if (from > end || from == first)
            return {kNoItem, kNoItem};
        return {first, MemberName(first, std::min(from, end)).first};
    }

    // Whether the word at item i ends a select list: FROM, a set operator, a clause.
    bool EndsSelectList(size_t i, size_t end) const {
        return At(i).kind == TokenKind::Word && m_keyword(i) &&
               IsOneOf(At(i).text, {"FROM", "UNION", "EXCEPT", "INTERSECT", "MINUS", "WHERE",
                                    "GROUP", "HAVING", "ORDER", "INTO"}) &&
               i < end;
    }

    // The operand of the primary that ends before item k: a literal, a marker, a dotted name,
    // a function call, a parenthesised group, a CASE; kNoItem for none.
    size_t PrimaryBefore(size_t k) const {
        if (k <= m_begin)
            return kNoItem;
        const size_t last = k - 1;
        const Token& token = At(last);
        if (m_items.IsSymbol(last, m_end, ")")) {
            const size_t open = m_open[last - m_begin];
            if (open == kNoItem)
                return kNoItem;
            return open > m_begin && At(open - 1).kind == TokenKind::Word && !m_keyword(open - 1)
                       ? open - 1
                       : open;
        }
        if (m_items.IsWord(last, m_end, "END"))
            return m_case_begin[last - m_begin];
        if (token.kind == TokenKind::Word && m_keyword(last))
            return kNoItem;
        if (token.kind == TokenKind::Symbol)
            return kNoItem;
        if (last > m_begin && IsTimeLiteral(last - 1))
            return last - 1;
        size_t begin = last;
        while (begin >= m_begin + 2 && m_items.IsSymbol(begin - 1, m_end, ".") &&
               At(begin - 2).IsName())
            begin -= 2;
        return begin;
    }

    // Whether item i begins a typed time literal: DATE '...' or TIMESTAMP '...'.
    bool IsTimeLiteral(size_t i) const {
        return i >= m_begin && i + 1 < m_end && At(i).kind == TokenKind::Word &&
               (At(i).Is("DATE") || At(i).Is("TIMESTAMP")) && At(i + 1).kind == TokenKind::String;
    }

    // The item behind the primary that begins at item i (behind its sign), or i for none.
    size_t PrimaryEnd(size_t i) const {
        if (i >= m_end)
            return i;
        if (m_items.IsSymbol(i, m_end, "("))
            return m_items.Match(i) + 1;
        if (m_items.IsWord(i, m_end, "CASE"))
            return std::min(m_items.CaseEnd(i, m_end) + 1, m_end);
        const Token& token = At(i);
        if (token.kind == TokenKind::Symbol || (token.kind == TokenKind::Word && m_keyword(i)))
            return i;
        if (token.kind == TokenKind::Word && m_items.IsSymbol(i + 1, m_end, "("))
            return m_items.Match(i + 1) + 1;
        if (IsTimeLiteral(i))
            return i + 2;
        size_t last = i;
        while (m_items.IsSymbol(last + 1, m_end, ".") && last + 2 < m_end && At(last + 2).IsName())
            last += 2;
        return last + 1;
    }

    // The terms of the arithmetic operator at item k: a text beside a number converts to the
    // number (on Oracle a text beside a text too, both to numbers; MS SQL joins two texts by +).
    void Reckon(size_t k) {
        // MS SQL's || is left to the engine: the module's tests read rows back by it.
        if (At(k).Is("||") && m_dialect == NumberDialect::MSSql)
            return;
        const size_t left = PrimaryBefore(k);
        size_t right = k + 1;
        while (m_items.IsSymbol(right, m_end, "-") || m_items.IsSymbol(right, m_end, "+"))
            ++right;
        const size_t right_end = PrimaryEnd(right);
        if (right_end == right)
            return;
        using Kind = OperandType::Kind;
        const OperandType b = TypeOf(right, right_end);
        if (left == kNoItem) {
            // A sign, or an operator behind NULL, whose result is NULL whatever its type.
            if (At(k).Is("-") && !m_items.IsWord(k - 1, m_end, "NULL") && !b.null &&
                right == k + 1) {
                ServeOperator(k, nullptr, b);
                // Oracle negates a text as the number it holds (ORA-01722 where it holds none).
                if (m_dialect == NumberDialect::Oracle && b.kind == Kind::Text)
                    Mark(right, right_end, "number");
            }
            return;
        }
        const OperandType a = TypeOf(left, k);
        if (a.null || b.null || a.kind == Kind::Stored || b.kind == Kind::Stored)
            return; // NULL whatever the other's type; a column of no type as stored
        RefuseUntyped(left, k, a.kind == Kind::Binary ? Untyped() : a);
        RefuseUntyped(right, right_end, b.kind == Kind::Binary ? Untyped() : b);
        ServeOperator(k, &a, b);
        const bool mssql = m_dialect == NumberDialect::MSSql;
        // MS SQL's &, | and ^ take integers alone: a decimal, money or float operand is refused.
        const auto integer = [](const OperandType& type) {
            return type.kind == Kind::Number &&
                   IsOneOf(TypeName(type.number),
                           {"int", "integer", "bigint", "smallint", "tinyint", "bit"});
        };
        if (mssql && (At(k).Is("&") || At(k).Is("|") || At(k).Is("^")) &&
            (!integer(a) || !integer(b)))
            throw OperatorRefusal(m_dialect, At(k).text, FamilyOf(a), ServerTypeName(a),
                                  FamilyOf(b), ServerTypeName(b));
        // Oracle joins a DATE as its text in the session's date format.
        if (!mssql && At(k).Is("||") && a.kind == Kind::Time)
            Mark(left, k, std::string(kDateText));
        if (!mssql && At(k).Is("||") && b.kind == Kind::Time)
            Mark(right, right_end, std::string(kDateText));
        if (At(k).Is("||") || At(k).Is("&") || At(k).Is("|") || At(k).Is("^"))
            return;
        // A quotient divides as integers only where both terms are of integer types: by the
        // precedence of the types, a float, decimal or money term keeps its fraction.
        const auto fraction = [](const OperandType& type) {
            return type.kind == Kind::Number && !type.number.empty() &&
                   !IsOneOf(TypeName(type.number), {"int", "bigint", "smallint", "tinyint", "bit"});
        };
        if (mssql && At(k).Is("/") && (fraction(a) || fraction(b)))
            Mark(k, k + 1, std::string(kFractionQuotient));
        // The server has no remainder of a float or a real.
        const auto floating = [](const OperandType& type) {
            return type.kind == Kind::Number && IsOneOf(TypeName(type.number), {"float", "real"});
        };
        if (mssql && At(k).Is("%") && (floating(a) || floating(b))) {
            const auto name = [](const OperandType& type) {
                return std::string(type.kind == Kind::Number ? TypeName(type.number) : "varchar");
            };
            throw ServerError(ErrorKind::Conversion,
                              "The data types " + name(a) + " and " + name(b) +
                                  " are incompatible in the modulo operator.",
                              402);
        }
        // A sum, difference or product of exact types (a decimal, numeric or money term beside
        // another or an integer) is reckoned in decimal, as the server does: 0.10 * 3 is 0.3.
        const auto exact = [](const OperandType& type) {
            return type.kind == Kind::Number && !type.number.empty() &&
                   !IsOneOf(TypeName(type.number), {"float", "real"});
        };
        if (mssql && !At(k).Is("/") && !At(k).Is("%") && exact(a) && exact(b) &&
            (fraction(a) || fraction(b)))
            Mark(k, k + 1, std::string(kDecimalArithmetic));
        // MS SQL ranks a datetime over a text: the text converts to a datetime (+ and - of days).
        if (mssql && a.kind == Kind::Text && b.kind == Kind::Time)
            Mark(left, k, std::string(kTimeConversion));
        else if (mssql && a.kind == Kind::Time && b.kind == Kind::Text)
            Mark(right, right_end, std::string(kTimeConversion));
        else if (a.kind == Kind::Text && b.kind == Kind::Number)
            Mark(left, k, mssql ? b.number : "number");
        else if (a.kind == Kind::Number && b.kind == Kind::Text)
            Mark(right, right_end, mssql ? a.number : "number");
        // Oracle adds a text to a DATE, or subtracts it, as the number of days it holds.
        else if (!mssql && a.kind == Kind::Time && b.kind == Kind::Text)
            Mark(right, right_end, "number");
        else if (!mssql && a.kind == Kind::Text && b.kind == Kind::Time)
            Mark(left, k, "number");
        else if (!mssql && a.kind == Kind::Text && b.kind == Kind::Text) {
            Mark(left, k, "number");
            Mark(right, right_end, "number");
        }
    }

    // CASE operand WHEN value ...: the operand compared with each value.
    void SimpleCase(size_t k) {
        const size_t end = m_items.CaseEnd(k, m_end);
        if (end >= m_end || m_items.IsWord(k + 1, end, "WHEN"))
            return;
        const size_t operand_end = RightOperandEnd(k + 1);
        if (!m_items.IsWord(operand_end, end, "WHEN"))
            return;
        std::vector<std::pair<size_t, size_t>> values;
        for (size_t w = operand_end; w < end; w = m_items.Skip(w)) {
            if (m_items.IsWord(w, end, "CASE")) {
                w = m_items.CaseEnd(w, end);
                continue;
            }
            if (m_items.IsWord(w, end, "WHEN"))
                values.emplace_back(w + 1, RightOperandEnd(w + 1));
        }
        // Oracle compares the operand only with values of its type family (ORA-00932).
        if (m_dialect == NumberDialect::Oracle) {
            std::vector<std::pair<size_t, size_t>> all{{k + 1, operand_end}};
            all.insert(all.end(), values.begin(), values.end());
            ConvertToHighest(all);
        }
        Decide(k + 1, operand_end, values);
    }

    // x [NOT] LIKE pattern at item k: a number or a time is matched as the server converts it
    // to characters (MS SQL: a datetime in the style 0, a decimal with the digits of its scale;
    // Oracle: a number as TO_CHAR writes it, a DATE in the session's date format).
    void Like(size_t k) {
        const size_t stop = m_items.IsWord(k - 1, m_end, "NOT") ? k - 1 : k;
        const size_t left = LeftOperand(stop);
        const size_t right_end = RightOperandEnd(k + 1);
        if (left != kNoItem && left < stop && right_end > k + 1) {
            const OperandType matched = TypeOf(left, stop);
            ServeOperator("LIKE", &matched, TypeOf(k + 1, right_end));
        }
        for (const auto& [begin, end] : {std::pair{left, stop}, std::pair{k + 1, right_end}}) {
            if (begin == kNoItem || end <= begin)
                continue;
            const OperandType type = TypeOf(begin, end);
            if (type.kind == OperandType::Kind::Time || type.kind == OperandType::Kind::Number)
                TextAssigned(begin, end);
        }
    }

    // NULLIF(a, b) at item k: a compared with b as = compares them (MS SQL converts the text
    // to the other's number or time type); Oracle compares only values of one type family
    // (ORA-00932 for a text beside a number or a date).
    void NullIf(size_t k) {
        const auto args = m_items.Split(k + 2, m_items.Match(k + 1));
        if (args.size() != 2)
            return;
        if (m_dialect == NumberDialect::Oracle) {
            using Kind = OperandType::Kind;
            const OperandType a = TypeOf(args[0].first, args[0].second);
            const OperandType b = TypeOf(args[1].first, args[1].second);
            const auto family = [](Kind kind) {
                return kind == Kind::Number || kind == Kind::Text || kind == Kind::Time;
            };
            if (!a.null && !b.null && family(a.kind) && family(b.kind) && a.kind != b.kind) {
                const auto name = [](Kind kind) {
                    return kind == Kind::Number ? "NUMBER" : kind == Kind::Text ? "CHAR" : "DATE";
                };
                throw ServerError(ErrorKind::Conversion,
                                  std::string("ORA-00932: inconsistent datatypes: expected ") +
                                      name(a.kind) + " got " + name(b.kind),
                                  932);
            }
        }
        Decide(args[0].first, args[0].second, {args[1]}, false);
    }

    // Whether item i is the keyword UNION, EXCEPT, INTERSECT or MINUS.
    bool IsSetOperator(size_t i) const {
        return i >= m_begin && i < m_end && At(i).kind == TokenKind::Word && m_keyword(i) &&
               IsOneOf(At(i).text, {"UNION", "EXCEPT", "INTERSECT", "MINUS"});
    }

    // SELECT ... UNION [ALL] SELECT ... (EXCEPT, INTERSECT and MINUS alike) at its first SELECT:
    // the values at one place of the SELECTs make one column of one type. MS SQL converts each
    // to the type of the highest precedence among them (a datetime over the numbers, the widest
    // number over the texts); Oracle refuses values of different type families (ORA-01790).
    void Compound(size_t select) {
        std::vector<std::pair<size_t, size_t>> members; // each SELECT and the item behind it
        size_t begin = select, k = select + 1;
        for (; k < m_end && !m_items.IsSymbol(k, m_end, ")") && !m_items.IsSymbol(k, m_end, ";");
             k = m_items.Skip(k)) {
            if (!IsSetOperator(k))
                continue;
            members.emplace_back(begin, k);
            size_t next = k + 1;
            if (m_items.IsWord(next, m_end, "ALL") || m_items.IsWord(next, m_end, "DISTINCT"))
                ++next;
            if (!m_items.IsWord(next, m_end, "SELECT"))
                return; // a query in parentheses: its values are not seen here
            begin = next;
            k = next;
        }
        if (members.empty())
            return;
        members.emplace_back(begin, std::min(k, m_end));
        std::vector<std::vector<std::pair<size_t, size_t>>> values;
        for (const auto& [member, member_end] : members) {
            values.push_back(SelectedValues(member, member_end));
            if (values.back().size() != values.front().size())
                return;
        }
        using Kind = OperandType::Kind;
        for (size_t column = 0; column < values.front().size(); ++column) {
            std::vector<std::pair<size_t, size_t>> places;
            bool texts = false, times = false, numbers = false;
            for (const auto& member : values) {
                places.push_back(member[column]);
                const auto [begin_value, end_value] = member[column];
                const OperandType type =
                    end_value > begin_value ? TypeOf(begin_value, end_value) : OperandType();
                texts = texts || (!type.null && type.kind == Kind::Text);
                times = times || (!type.null && type.kind == Kind::Time);
                numbers = numbers || (!type.null && type.kind == Kind::Number);
            }
            if (texts + times + numbers < 2)
                continue;
            if (m_dialect == NumberDialect::Oracle)
                throw ServerError(ErrorKind::Conversion,
                                  "ORA-01790: expression must have same datatype as "
                                  "corresponding expression",
                                  1790);
            ConvertToHighest(places);
        }
    }

    // The values [begin, end) that make one result (a column of a UNION, COALESCE's arguments,
    // a CASE's results): on MS SQL each converts to the type of the highest precedence among
    // them, a text and a number to a datetime beside one, a text to the widest number beside
    // one; Oracle refuses values of different type families (ORA-00932). NULL and values of no
    // type stay.
    void ConvertToHighest(const std::vector<std::pair<size_t, size_t>>& values) {
        using Kind = OperandType::Kind;
        std::vector<Kind> kinds;
        bool texts = false, times = false, numbers = false;
        std::string number;
        for (const auto& [begin, end] : values) {
            const OperandType type = end > begin ? TypeOf(begin, end) : OperandType();
            kinds.push_back(type.null ? Kind::Unknown : type.kind);
            texts = texts || kinds.back() == Kind::Text;
            times = times || kinds.back() == Kind::Time;
            numbers = numbers || kinds.back() == Kind::Number;
            if (kinds.back() == Kind::Number)
                number = Wider(number, type.number);
        }
        if (texts + times + numbers < 2)
            return;
        if (m_dialect == NumberDialect::Oracle) {
            const auto name = [](Kind kind) {
                return kind == Kind::Number ? "NUMBER" : kind == Kind::Text ? "CHAR" : "DATE";
            };
            Kind first = Kind::Unknown;
            for (const Kind kind : kinds) {
                if (kind != Kind::Number && kind != Kind::Text && kind != Kind::Time)
                    continue;
                if (first == Kind::Unknown)
                    first = kind;
                else if (kind != first)
                    throw ServerError(ErrorKind::Conversion,
                                      std::string("ORA-00932: inconsistent datatypes: expected ") +
                                          name(first) + " got " + name(kind),
                                      932);
            }
        }
        for (size_t k = 0; k < values.size(); ++k) {
            if (times && (kinds[k] == Kind::Text || kinds[k] == Kind::Number))
                Mark(values[k].first, values[k].second, std::string(kTimeConversion));
            else if (!times && kinds[k] == Kind::Text)
                Mark(values[k].first, values[k].second, number);
        }
    }

    // On MS SQL, ISNULL(a, b) at item k is of a's type: b converts to a's number or time type.
    // COALESCE(...) at item k and a CASE's results (THEN and ELSE) are of the highest type among
    // them on MS SQL, of one type family on Oracle (ConvertToHighest); MS SQL refuses COALESCE
    // of NULL constants alone (4127).
    void ResultsOfOneType(size_t k) {
        if (m_items.IsWord(k, m_end, "CASE")) {
            const size_t end = m_items.CaseEnd(k, m_end);
            std::vector<std::pair<size_t, size_t>> results;
            for (size_t w = k + 1; w < end; w = m_items.Skip(w)) {
                if (m_items.IsWord(w, end, "CASE")) {
                    w = m_items.CaseEnd(w, end);
                    continue;
                }
                if (m_items.IsWord(w, end, "THEN") || m_items.IsWord(w, end, "ELSE"))
                    results.emplace_back(w + 1, RightOperandEnd(w + 1));
            }
            ConvertToHighest(results);
            return;
        }
        const auto args = m_items.Split(k + 2, m_items.Match(k + 1));
        if (m_items.IsWord(k, m_end, "COALESCE")) {
            const bool all_null = std::all_of(args.begin(), args.end(), [&](const auto& arg) {
                return arg.second == arg.first + 1 && At(arg.first).Is("NULL");
            });
            if (all_null && m_dialect == NumberDialect::MSSql)
                throw ServerError(ErrorKind::Syntax,
                                  "At least one of the arguments to COALESCE must be an "
                                  "expression that is not the NULL constant.",
                                  4127);
            ConvertToHighest(args);
            return;
        }
        if (args.size() != 2 || m_dialect != NumberDialect::MSSql)
            return;
        using Kind = OperandType::Kind;
        const OperandType first = TypeOf(args[0].first, args[0].second);
        const OperandType second = TypeOf(args[1].first, args[1].second);
        if (first.null || second.null || second.kind != Kind::Text)
            return;
        if (first.kind == Kind::Number)
            Mark(args[1].first, args[1].second, first.number);
        else if (first.kind == Kind::Time)
            Mark(args[1].first, args[1].second, std::string(kTimeConversion));
    }

    // Oracle's GREATEST(...), LEAST(...) or NVL(a, b) at item k: every argument converts to the
    // first's type, a text to a number (ORA-01722 where it holds none) or a DATE, a number to
    // its text as TO_CHAR writes it; a DATE beside a number is refused (ORA-00932).
    void OfFirstArgumentType(size_t k) {
        using Kind = OperandType::Kind;
        const auto args = m_items.Split(k + 2, m_items.Match(k + 1));
        if (args.size() < 2)
            return;
        const OperandType first = TypeOf(args[0].first, args[0].second);
        if (first.null)
            return;
        for (size_t n = 1; n < args.size(); ++n) {
            const auto [begin, end] = args[n];
            const OperandType type = TypeOf(begin, end);
            if (type.null)
                continue;
            if ((first.kind == Kind::Time && type.kind == Kind::Number) ||
                (first.kind == Kind::Number && type.kind == Kind::Time))
                throw ServerError(
                    ErrorKind::Conversion,
                    std::string("ORA-00932: inconsistent datatypes: expected ") +
                        (first.kind == Kind::Time ? "DATE got NUMBER" : "NUMBER got DATE"),
                    932);
            if (first.kind == Kind::Number && type.kind == Kind::Text)
                Mark(begin, end, "number");
            else if (first.kind == Kind::Time && type.kind == Kind::Text)
                Mark(begin, end, std::string(kTimeConversion));
            else if (first.kind == Kind::Text && type.kind == Kind::Number)
                Mark(begin, end, std::string(kNumberText));
        }
    }

    // FLOOR(x) or CEILING(x) at item k on MS SQL: of a decimal or money x a whole number of x's
    // type (-2 for FLOOR(-1.5)), not a float; of an integer or a float one of that type.
    void WholeOfExact(size_t k) {
        const size_t close = m_items.Match(k + 1);
        const std::optional<Scale> scale = WrittenScale(k + 2, close);
        if (scale && !scale->integer && m_typing.conversions[k].empty())
            Mark(k, close + 1, "numeric(38,0)");
    }

    // SUM(x) or AVG(x) at item k: a text MS SQL refuses, Oracle converts to a number.
    void Aggregate(size_t k) {
        const size_t close = m_items.Match(k + 1);
        size_t first = k + 2;
        if (m_items.IsWord(first, close, "DISTINCT") || m_items.IsWord(first, close, "ALL"))
            ++first;
        if (first >= close || TypeOf(first, close).kind != OperandType::Kind::Text)
            return;
        if (m_dialect == NumberDialect::Oracle) {
            Mark(first, close, "number");
            return;
        }
        throw ServerError(ErrorKind::Conversion,
                          "Operand data type varchar is invalid for " +
                              LowerCase1252(std::string(At(k).text)) + " operator.",
                          8117);
    }

    // The ranges of the comma-separated items of the group [begin, end).
    std::vector<std::pair<size_t, size_t>> ListItems(size_t begin, size_t end) const {
        std::vector<std::pair<size_t, size_t>> list;
        size_t start = begin;
        for (size_t k = begin; k < end; ++k) {
            if (m_items.IsSymbol(k, end, "("))
                k = m_items.Match(k);
            else if (m_items.IsSymbol(k, end, ",")) {
                list.emplace_back(start, k);
                start = k + 1;
            }
        }
        list.emplace_back(start, end);
        return list;
    }

    // INSERT [INTO] t [(columns)] VALUES (values) [, (values) ...] or INSERT [INTO] t
    // [(columns)] query: each value of a character column converts as in an assignment
    // (TextAssigned). Without a list the values fill the table's columns in their order; a query
    // gives the values its SELECTs select.
    void InsertedTexts() {
        if (!m_items.IsWord(m_begin, m_end, "INSERT"))
            return;
        size_t name = m_items.IsWord(m_begin + 1, m_end, "INTO") ? m_begin + 2 : m_begin + 1;
        if (name >= m_end || !At(name).IsName() || m_keyword(name))
            return;
        while (m_items.IsSymbol(name + 1, m_end, ".") && name + 2 < m_end && At(name + 2).IsName())
            name += 2;
        const std::vector<std::string> table{m_stored_name(name)};
        size_t next = name + 1;
        std::vector<OperandType> columns; // per column written: its type
        if (m_items.IsSymbol(next, m_end, "(") && !m_items.IsWord(next + 1, m_end, "SELECT")) {
            const size_t close = m_items.Match(next);
            for (const auto& [begin, end] : ListItems(next + 1, close)) {
                const auto declared = end == begin + 1
                                          ? m_types.DeclaredType(table, m_stored_name(begin))
                                          : std::nullopt;
                columns.push_back(declared ? OfDeclared(*declared) : OperandType());
            }
            next = close + 1;
        } else {
            for (const std::string& declared : m_types.DeclaredTypes(table.front()))
                columns.push_back(OfDeclared(declared));
        }
        // Each value as an assignment of it writes it: a text into a number or a time converts
        // as the server converts it, in every row of VALUES and of a query alike.
        const auto assign = [&](const std::vector<std::pair<size_t, size_t>>& values) {
            if (values.size() != columns.size())
                return;
            for (size_t n = 0; n < values.size(); ++n) {
                const auto [begin, end] = values[n];
                if (end <= begin)
                    continue;
                const OperandType value = TypeOf(begin, end);
                ServeConversion("write", value, columns[n]);
                if (columns[n].kind == OperandType::Kind::Text) {
                    TextAssigned(begin, end);
                    continue;
                }
                if (columns[n].kind != OperandType::Kind::Time &&
                    columns[n].kind != OperandType::Kind::Number)
                    continue;
                if (TypeOf(begin, end).kind != OperandType::Kind::Text)
                    continue;
                Mark(begin, end,
                     columns[n].kind == OperandType::Kind::Time ? std::string(kTimeConversion)
                     : m_dialect == NumberDialect::MSSql        ? columns[n].number
                                                                : std::string("number"));
            }
        };
        if (m_items.IsWord(next, m_end, "VALUES")) {
            for (size_t open = next + 1; m_items.IsSymbol(open, m_end, "(");) {
                const size_t close = m_items.Match(open);
                assign(ListItems(open + 1, close));
                if (!m_items.IsSymbol(close + 1, m_end, ","))
                    break;
                open = close + 2;
            }
            return;
        }
        // The SELECTs of the query, those of UNION and its kin among them, not the subqueries'.
        size_t begin = next, end = m_end;
        while (m_items.IsSymbol(begin, end, "(") && m_items.Match(begin) == end - 1) {
            ++begin;
            --end;
        }
        for (size_t k = begin; k < end; k = m_items.Skip(k)) {
            if (m_items.IsWord(k, end, "SELECT"))
                assign(InsertedValues(k, end));
        }
    }

    // The values that the SELECT at item select gives an INSERT: its selected values, or for
    // SELECT * (or alias.*) from one derived table those of the derived table's query.
    std::vector<std::pair<size_t, size_t>> InsertedValues(size_t select, size_t end) const {
        std::vector<std::pair<size_t, size_t>> values = SelectedValues(select, end);
        if (values.size() != 1 || values.front().second <= values.front().first)
            return values;
        const size_t from = values.front().second;
        if (!At(from - 1).Is("*") || !m_items.IsWord(from, end, "FROM") ||
            !m_items.IsSymbol(from + 1, end, "(") || !m_items.IsWord(from + 2, end, "SELECT"))
            return values;
        const size_t close = m_items.Match(from + 1);
        size_t after = m_items.IsWord(close + 1, end, "AS") ? close + 2 : close + 1;
        if (after < end && At(after).IsName() && !m_keyword(after))
            ++after;
        if (m_items.IsSymbol(after, end, ",") ||
            (after < end && At(after).kind == TokenKind::Word &&
             IsOneOf(At(after).text, {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS"})))
            return values; // the star of several tables
        return InsertedValues(from + 2, close);
    }

    // The first item of the columns of SELECT [DISTINCT | ALL] [TOP n [PERCENT] [WITH TIES]] at
    // item select.
    size_t SelectListBegin(size_t select, size_t end) const {
        size_t first = select + 1;
        if (m_items.IsWord(first, end, "DISTINCT") || m_items.IsWord(first, end, "ALL"))
            ++first;
        if (m_items.IsWord(first, end, "TOP")) {
            first = m_items.Skip(first + 1);
            if (m_items.IsWord(first, end, "PERCENT"))
                ++first;
            if (m_items.IsWord(first, end, "WITH") && m_items.IsWord(first + 1, end, "TIES"))
                first += 2;
        }
        return first;
    }

    // The values that the SELECT at item select selects, each without its alias.
    std::vector<std::pair<size_t, size_t>> SelectedValues(size_t select, size_t end) const {
        const size_t first = SelectListBegin(select, end);
        size_t stop = first;
        while (stop < end &&
               !(At(stop).kind == TokenKind::Word && m_keyword(stop) &&
                 IsOneOf(At(stop).text, {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION",
                                         "INTERSECT", "EXCEPT", "MINUS", "INTO"})))
            stop = m_items.IsWord(stop, end, "CASE") ? m_items.CaseEnd(stop, end) + 1
                                                     : m_items.Skip(stop);
        std::vector<std::pair<size_t, size_t>> values = ListItems(first, std::min(stop, end));
        for (auto& [begin, value_end] : values) {
            if (value_end < begin + 2 || !At(value_end - 1).IsName() || m_keyword(value_end - 1))
                continue;
            const Token& before = At(value_end - 2);
            if (m_items.IsWord(value_end - 2, value_end, "AS"))
                value_end -= 2;
            else if (before.Is(")") || before.Is("END") || before.kind == TokenKind::Number ||
                     before.kind == TokenKind::String || before.kind == TokenKind::NationalString ||
                     (before.IsName() && !m_keyword(value_end - 2)))
                value_end -= 1;
        }
        return values;
    }

    // CAST(x AS a character type), and on MS SQL CONVERT(a character type, x) without a style:
    // x converts as in an assignment (TextAssigned).
    void CharacterCast(size_t k) {
        const size_t close = m_items.Match(k + 1);
        if (m_items.IsWord(k, m_end, "CAST")) {
            size_t as = k + 2;
            while (as < close && !m_items.IsWord(as, close, "AS"))
                as = m_items.Skip(as);
            if (as > k + 2 && as + 1 < close) {
                ServeConversion("CAST", TypeOf(k + 2, as), OfTypeText(as + 1, close));
                DaysOfTime("CAST", k + 2, as, as + 1);
            }
            if (as + 1 < close && IsCharacterTypeName(m_items.Original(as + 1, close)))
                TextAssigned(k + 2, as, m_items.Original(as + 1, close));
            return;
        }
        const auto args = m_items.Split(k + 2, close);
        if (args.size() >= 2 && args[1].second > args[1].first) {
            ServeConversion("CONVERT", TypeOf(args[1].first, args[1].second),
                            OfTypeText(args[0].first, args[0].second));
            DaysOfTime("CONVERT", args[1].first, args[1].second, args[0].first);
        }
        if (args.size() == 2 &&
            IsCharacterTypeName(m_items.Original(args[0].first, args[0].second)))
            TextAssigned(args[1].first, args[1].second,
                         m_items.Original(args[0].first, args[0].second));
        // A float in the style 0, 1 (8 digits, an exponent always) or 2 (16 digits); another
        // style of a float is not served.
        if (args.size() == 3 &&
            IsCharacterTypeName(m_items.Original(args[0].first, args[0].second))) {
            const auto [begin, end] = args[1];
            const OperandType value = TypeOf(begin, end);
            if (value.kind != OperandType::Kind::Number ||
                !IsOneOf(TypeName(value.number), {"float", "real"}))
                return;
            const std::string style = m_items.Original(args[2].first, args[2].second);
            if (!IsOneOf(style, {"0", "1", "2"}))
                throw ServerError(ErrorKind::NotSupported,
                                  "not served by this personality: the style " + style +
                                      " of a float (" + m_items.Original(k, close + 1) + ")");
            Mark(begin, end,
                 std::string(kFloatText) + style + " " +
                     m_items.Original(args[0].first, args[0].second));
        }
    }

    // MS SQL's CAST or CONVERT (call) of a datetime [begin, end) to the number type whose name is
    // at item type: its days since 1900-01-01, the time their fraction, for float and real;
    // rounded to the nearest day (noon and after up) for an integer type. The other number types
    // are not served.
    void DaysOfTime(std::string_view call, size_t begin, size_t end, size_t type) {
        const OperandType value = TypeOf(begin, end);
        if (m_dialect != NumberDialect::MSSql || value.null ||
            value.kind != OperandType::Kind::Time || At(type).kind != TokenKind::Word)
            return;
        const std::string_view name = At(type).text;
        if (IsOneOf(name, {"float", "real"}))
            Mark(begin, end, std::string(kTimeDays));
        else if (IsOneOf(name, {"int", "integer", "bigint", "smallint", "tinyint"}))
            Mark(begin, end, std::string(kTimeDaysRounded));
        else if (IsNumberTypeName(name))
            throw ServerError(ErrorKind::NotSupported,
                              "not served by this personality: " + std::string(call) +
                                  " of datetime to " + LowerCase1252(std::string(name)));
    }

    // Oracle's TO_NUMBER(x ...), TO_CHAR(x ...) or TO_DATE(x ...) at item k: x's family to the
    // call's as a conversion row serves it.
    void ConversionCall(size_t k) {
        const auto args = m_items.Split(k + 2, m_items.Match(k + 1));
        if (args.empty() || args[0].second <= args[0].first)
            return;
        const auto [begin, end] = args[0];
        const OperandType source = TypeOf(begin, end);
        if (m_items.IsWord(k, m_end, "TO_NUMBER")) {
            ServeConversion("TO_NUMBER", source, Number("number"));
            // A DATE is read as its text in the session's date format.
            if (source.kind == OperandType::Kind::Time)
                Mark(begin, end, std::string(kDateText));
        } else if (m_items.IsWord(k, m_end, "TO_CHAR")) {
            ServeConversion("TO_CHAR", source, Text());
        } else {
            ServeConversion("TO_DATE", source, Time());
            // A number is read as its text, as TO_CHAR writes it.
            if (source.kind == OperandType::Kind::Number)
                Mark(begin, end, std::string(kNumberText));
        }
    }

    // ISNULL(column, x) on MS SQL: x takes the type of the sized character column, a text cut
    // to its length, a number written as into the column (an int too long as '*', a decimal
    // failing).
    void SizedReplacement(size_t k) {
        const auto args = m_items.Split(k + 2, m_items.Match(k + 1));
        if (args.size() != 2)
            return;
        const auto declared = ColumnDeclared(args[0].first, args[0].second);
        if (!declared || !IsCharacterTypeName(*declared) ||
            declared->find('(') == std::string::npos)
            return;
        const auto [begin, end] = args[1];
        const OperandType::Kind kind = TypeOf(begin, end).kind;
        const std::string type = LowerCase1252(*declared);
        if (kind == OperandType::Kind::Number) {
            const std::optional<Scale> scale = WrittenScale(begin, end);
            if (scale && (scale->money || scale->digits > 0))
                TextAssigned(begin, end, type);
            else
                Mark(begin, end, std::string(kCharacterType) + type);
        } else if (kind == OperandType::Kind::Text) {
            Mark(begin, end, std::string(kCharacterType) + type);
        }
    }

    // The value [begin, end) written into a character type (target, of a CAST or CONVERT, else
    // a column's): Oracle writes a number as TO_CHAR writes it ('10', '.5') and a DATE in the
    // session's date format ('01-OCT-23'), MS SQL a datetime in the style 0 ('Oct  1 2023
    // 10:20AM') and a decimal or money value with the digits of its scale, a float with at most 6
    // significant digits, failing beyond the target's length.
    void TextAssigned(size_t begin, size_t end, std::string_view target = {}) {
        const OperandType value = TypeOf(begin, end);
        if (m_dialect == NumberDialect::Oracle && value.kind == OperandType::Kind::Number)
            Mark(begin, end, std::string(kNumberText));
        else if (m_dialect == NumberDialect::Oracle && value.kind == OperandType::Kind::Time)
            Mark(begin, end, std::string(kDateText));
        else if (m_dialect == NumberDialect::MSSql && value.kind == OperandType::Kind::Time)
            Mark(begin, end, std::string(kTimeText));
        else if (m_dialect == NumberDialect::MSSql && value.kind == OperandType::Kind::Binary)
            Mark(begin, end, std::string(kCharacterType) + "varchar(max)"); // its bytes
        else if (m_dialect == NumberDialect::MSSql && value.kind == OperandType::Kind::Number &&
                 IsOneOf(TypeName(value.number), {"float", "real"}))
            Mark(begin, end,
                 std::string(kFloatText) + "0" +
                     (target.empty() ? std::string() : " " + std::string(target)));
        else if (m_dialect == NumberDialect::MSSql && value.kind == OperandType::Kind::Number) {
            // A decimal or money value keeps the digits of its scale ('5.00').
            const std::optional<Scale> scale = WrittenScale(begin, end);
            const int digits = !scale ? 0 : scale->money ? 2 : scale->digits;
            if (digits > 0 && digits <= 38)
                Mark(begin, end,
                     std::string(kScaledText) + std::to_string(digits) +
                         (target.empty() ? std::string() : " " + std::string(target)));
        }
    }

    // The type of an MS SQL exact number as far as its written form needs it: money (written
    // with 2 digits, reckoned as decimal(19,4) beside a decimal), an integer type, or a decimal
    // of its precision and fraction digits.
    struct Scale {
        int digits = 0;
        bool money = false;
        int precision = 38;
        bool integer = false; // of an integer type: a quotient of two is an integer
    };

    // The scale of the MS SQL number type (lower case); none for float and real.
    static std::optional<Scale> ScaleOfType(const std::string& type) {
        if (type.starts_with("money"))
            return Scale{4, true, 19};
        if (type.starts_with("smallmoney"))
            return Scale{4, true, 10};
        if (type.starts_with("decimal") || type.starts_with("numeric")) {
            const size_t open = type.find('(');
            const size_t comma = type.find(',');
            return Scale{comma == std::string::npos ? 0 : std::atoi(type.c_str() + comma + 1),
                         false,
                         open == std::string::npos ? 18 : std::atoi(type.c_str() + open + 1)};
        }
        const std::string_view name = TypeName(type);
        if (IsOneOf(name, {"INT", "INTEGER"}))
            return Scale{0, false, 10, true};
        if (IsOneOf(name, {"BIGINT"}))
            return Scale{0, false, 19, true};
        if (IsOneOf(name, {"SMALLINT"}))
            return Scale{0, false, 5, true};
        if (IsOneOf(name, {"TINYINT"}))
            return Scale{0, false, 3, true};
        if (IsOneOf(name, {"BIT"}))
            return Scale{0, false, 1, true};
        return std::nullopt;
    }

    // The type of a number literal: an int within its range, else a decimal of its digits.
    static std::optional<Scale> ScaleOfLiteral(std::string_view text) {
        if (text.find_first_of("eE") != std::string_view::npos)
            return std::nullopt;
        const size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        const size_t lead = std::min(whole.find_first_not_of('0'), whole.size());
        const int digits =
            point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
        const int precision = std::max(static_cast<int>(whole.size() - lead) + digits, 1);
        if (point == std::string_view::npos &&
            (whole.size() - lead < 10 ||
             (whole.size() - lead == 10 && whole.substr(lead) <= "2147483647")))
            return Scale{0, false, 10, true};
        return Scale{digits, false, std::min(precision, 38)};
    }

    // A decimal result of more than 38 digits: 38, the fraction cut so the whole part stays,
    // but to no fewer than 6 digits where the whole part is long.
    static Scale Capped(int precision, int digits) {
        if (precision > 38) {
            const int whole = precision - digits;
            digits = whole < 32 ? std::min(digits, 38 - whole) : std::min(digits, 6);
            precision = 38;
        }
        return Scale{digits, false, precision};
    }

    // The type of a product or quotient: of two integer types an integer, of money and money
    // or an integer money, else a decimal of the server's precision and scale.
    static Scale Multiplied(const Scale& a, const Scale& b, bool quotient) {
        if (a.integer && b.integer)
            return Scale{0, false, std::max(a.precision, b.precision), true};
        if ((a.money || b.money) && (a.money || a.integer) && (b.money || b.integer))
            return Scale{4, true, 19};
        if (!quotient)
            return Capped(a.precision + b.precision + 1, a.digits + b.digits);
        const int digits = std::max(6, a.digits + b.precision + 1);
        return Capped(a.precision - a.digits + b.digits + digits, digits);
    }

    // The type of a sum or difference: the larger fraction (money over decimals).
    static Scale Added(const Scale& a, const Scale& b) {
        const int digits = std::max(a.digits, b.digits);
        return Scale{
            digits, a.money || b.money,
            std::min(38, digits + std::max(a.precision - a.digits, b.precision - b.digits) + 1),
            a.integer && b.integer};
    }

    // The scale of the exact number [begin, end) as MS SQL types it: of a column its type's, of
    // a literal its fraction digits, kept by a sign, parentheses, ABS, ISNULL, SUM, MIN and MAX,
    // of a subquery its column's, of a sum or difference the larger of its terms' (money over
    // decimals), of a product or quotient the server's result scale; none for a value whose
    // scale the statement does not show here (a float, a text, another function).
    std::optional<Scale> WrittenScale(size_t begin, size_t end) const {
        if (begin >= end)
            return std::nullopt;
        if (const auto declared = ColumnDeclared(begin, end))
            return ScaleOfType(LowerCase1252(*declared));
        const Token& first = At(begin);
        if (end == begin + 1 && first.kind == TokenKind::Number)
            return ScaleOfLiteral(first.text);
        if (m_items.IsSymbol(begin, end, "(") && m_items.Match(begin) == end - 1) {
            if (!m_items.IsWord(begin + 1, end, "SELECT"))
                return WrittenScale(begin + 1, end - 1);
            const auto [column, column_end] = SelectedColumn(begin + 1, end - 1);
            return column == kNoItem ? std::nullopt : WrittenScale(column, column_end);
        }
        if (first.kind == TokenKind::Word && m_items.IsSymbol(begin + 1, end, "(") &&
            m_items.Match(begin + 1) == end - 1) {
            if (!IsOneOf(first.text, {"ABS", "ISNULL", "SUM", "MIN", "MAX"}))
                return std::nullopt;
            const auto args = m_items.Split(begin + 2, end - 1);
            if (args.empty())
                return std::nullopt;
            size_t argument = args[0].first;
            if (m_items.IsWord(argument, args[0].second, "DISTINCT") ||
                m_items.IsWord(argument, args[0].second, "ALL"))
                ++argument;
            return WrittenScale(argument, args[0].second);
        }
        // Factors joined by *, / and terms joined by + and -, each factor with its signs.
        const auto next = [&](size_t i) {
            return m_items.IsWord(i, end, "CASE") ? m_items.CaseEnd(i, end) + 1 : m_items.Skip(i);
        };
        std::optional<Scale> sum, product;
        std::string_view op; // before the factor: "*", "/" or none
        for (size_t k = begin;;) {
            while (m_items.IsSymbol(k, end, "-") || m_items.IsSymbol(k, end, "+"))
                ++k;
            if (k >= end)
                return std::nullopt;
            const size_t factor_begin = k;
            k = next(k);
            while (k < end && !IsArithmetic(At(k)))
                k = next(k);
            if (factor_begin == begin && k >= end)
                return std::nullopt; // no chain
            const std::optional<Scale> scale = WrittenScale(factor_begin, std::min(k, end));
            if (!scale)
                return std::nullopt;
            product = op.empty() ? *scale : Multiplied(*product, *scale, op == "/");
            if (k >= end)
                break;
            op = At(k).text;
            if (op == "+" || op == "-") {
                sum = sum ? Added(*sum, *product) : *product;
                op = {};
            } else if (op != "*" && op != "/") {
                return std::nullopt;
            }
            ++k;
        }
        return sum ? Added(*sum, *product) : *product;
    }

    // SET column = value: a text value of a number or time column converts to the column's type.
    void Assign(size_t left, size_t k, size_t right_end) {
        using Kind = OperandType::Kind;
        const OperandType column = TypeOf(left, k);
        if (!column.column)
            return;
        const OperandType value = TypeOf(k + 1, right_end);
        ServeConversion("write", value, column);
        if (column.kind == Kind::Unknown || column.kind == Kind::Binary ||
            column.kind == Kind::Stored)
            return;
        if (column.kind == Kind::Text) {
            TextAssigned(k + 1, right_end);
            return;
        }
        RefuseUntyped(k + 1, right_end, value);
        if (value.kind != Kind::Text)
            return;
        if (column.kind == Kind::Time) {
            // A text literal the column's conversion reads already on MS SQL.
            if (m_dialect == NumberDialect::Oracle || !value.text_literal)
                Mark(k + 1, right_end, std::string(kTimeConversion));
            return;
        }
        Mark(k + 1, right_end, m_dialect == NumberDialect::MSSql ? column.number : "number");
    }

    // An item that separates operands: a keyword, a comma or a comparison.
    bool IsBoundary(size_t i) const {
        const Token& token = At(i);
        return (token.kind == TokenKind::Word && m_keyword(i)) || m_items.IsSymbol(i, m_end, ",") ||
               m_items.IsSymbol(i, m_end, ";") || IsComparisonSymbol(token);
    }

    // For each item, the first item of the operand it belongs to (kNoItem for a separator), its
    // depth of parentheses, and where an UPDATE's SET assignments are.
    void FindSegments() {
        const size_t count = m_end - m_begin;
        m_start.assign(count, kNoItem);
        m_assignment.assign(count, false);
        m_open.assign(count, kNoItem);
        m_case_begin.assign(count, kNoItem);
        for (size_t k = m_begin; k < m_end; ++k) {
            if (m_items.IsSymbol(k, m_end, "(") && m_items.Match(k) < m_end)
                m_open[m_items.Match(k) - m_begin] = k;
            if (m_items.IsWord(k, m_end, "CASE")) {
                const size_t case_end = m_items.CaseEnd(k, m_end);
                if (case_end < m_end)
                    m_case_begin[case_end - m_begin] = k;
            }
        }
        std::vector<size_t> outer;
        std::vector<bool> in_set_outer;
        size_t current = m_begin;
        bool in_set = false;
        for (size_t k = m_begin; k < m_end; ++k) {
            const Token& token = At(k);
            if (m_items.IsSymbol(k, m_end, "(")) {
                m_start[k - m_begin] = current;
                outer.push_back(current);
                in_set_outer.push_back(in_set);
                in_set = false;
                current = k + 1;
                continue;
            }
            if (m_items.IsSymbol(k, m_end, ")") && !outer.empty()) {
                current = outer.back();
                outer.pop_back();
                in_set = in_set_outer.back();
                in_set_outer.pop_back();
                m_start[k - m_begin] = current;
                continue;
            }
            if (!IsBoundary(k)) {
                m_start[k - m_begin] = current;
                continue;
            }
            if (token.kind == TokenKind::Word) {
                if (token.Is("SET"))
                    in_set = true;
                else if (token.Is("WHERE") || token.Is("FROM"))
                    in_set = false;
            }
            // The = of an assignment of SET a = x, b = y.
            m_assignment[k - m_begin] = in_set && token.Is("=") && current > m_begin &&
                                        (m_items.IsWord(current - 1, m_end, "SET") ||
                                         m_items.IsSymbol(current - 1, m_end, ","));
            current = k + 1;
        }
    }

    bool IsAssignment(size_t k) const { return m_assignment[k - m_begin]; }

    // The first item of the operand that ends before item k, or kNoItem.
    size_t LeftOperand(size_t k) const {
        if (k <= m_begin || k > m_end)
            return kNoItem;
        const size_t case_begin = m_case_begin[k - 1 - m_begin];
        if (case_begin != kNoItem) // CASE ... END, an operand of its own
            return m_start[case_begin - m_begin] == case_begin ? case_begin : kNoItem;
        const size_t start = m_start[k - 1 - m_begin];
        return start != kNoItem && start < k ? start : kNoItem;
    }

    // The item behind the operand that begins at item i (i itself when none does).
    size_t RightOperandEnd(size_t i) const {
        size_t k = i;
        while (k < m_end && !IsBoundary(k) && !m_items.IsSymbol(k, m_end, ")"))
            k = m_items.IsWord(k, m_end, "CASE") ? m_items.CaseEnd(k, m_end) + 1 : m_items.Skip(k);
        return std::min(k, m_end);
    }

    // The comparison of the operand [left, left_end) with the others: the text side of a text
    // and a number converts to the number's type.
    // literals_read: a text literal beside a column is read as the column's type by the MS SQL
    // translator's typed literals (not so in a function's arguments).
    void Decide(size_t left, size_t left_end, const std::vector<std::pair<size_t, size_t>>& others,
                bool literals_read = true) {
        using Kind = OperandType::Kind;
        const OperandType left_type = TypeOf(left, left_end);
        std::vector<OperandType> types;
        bool all_null = true;
        for (const auto& [begin, end] : others) {
            types.push_back(TypeOf(begin, end));
            all_null = all_null && types.back().null;
        }
        // A comparison with NULL is unknown whatever the other's type, so it answers as the
        // server's, and so does one of two binary values: neither needs a type. Any other operand
        // of no known type is refused, as a binary value beside another type is (the server
        // would compare the other's bytes).
        const auto stored = [](const OperandType& type) { return type.kind == Kind::Stored; };
        if (left_type.null || all_null || stored(left_type) ||
            std::any_of(types.begin(), types.end(), stored))
            return;
        // IN, BETWEEN, NULLIF and a simple CASE compare as = does.
        const size_t op = left_end < m_end && IsComparisonSymbol(At(left_end)) ? left_end : kNoItem;
        const bool binary = left_type.kind == Kind::Binary;
        if (!binary)
            RefuseUntyped(left, left_end, left_type);
        for (size_t k = 0; k < others.size(); ++k) {
            if (!types[k].null && (types[k].kind == Kind::Binary) != binary &&
                !BinaryAgainstInteger(op, {left, left_end}, left_type, others[k], types[k]))
                RefuseUntyped(binary ? others[k].first : left, binary ? others[k].second : left_end,
                              Untyped());
            RefuseUntyped(others[k].first, others[k].second, types[k]);
        }
        if (binary)
            return;
        for (const OperandType& type : types)
            ServeComparison(op, left_type, type);
        const bool mssql = m_dialect == NumberDialect::MSSql;
        TimeAgainstNumber(left, left_end, left_type, others, types);
        if (!mssql && left_type.kind == Kind::Text)
            Unpad(left, left_end, left_type, others, types);
        if (left_type.kind == Kind::Text) {
            // The other side's type: the widest number among them, else a time; a list of
            // numbers and texts converts all to the number.
            std::string number;
            bool numbers = false, times = false, columns = true;
            for (const OperandType& type : types) {
                if (type.kind == Kind::Number) {
                    numbers = true;
                    number = Wider(number, type.number);
                }
                times = times || type.kind == Kind::Time;
                columns = columns && type.column;
            }
            if (!numbers && !times)
                return;
            const std::string target =
                numbers ? (mssql ? number : "number") : std::string(kTimeConversion);
            // A text literal that meets columns is read as their type by the typed literals of
            // the MS SQL translator.
            if (!(mssql && left_type.text_literal && columns && literals_read))
                Mark(left, left_end, target);
            for (size_t k = 0; k < others.size(); ++k) {
                if (types[k].kind == Kind::Text)
                    Mark(others[k].first, others[k].second, target);
                else if (types[k].kind == Kind::Time && (!types[k].column || !mssql))
                    Mark(others[k].first, others[k].second, std::string(kTimeConversion));
            }
            return;
        }
        if (left_type.kind == Kind::Time) {
            bool texts = false;
            for (size_t k = 0; k < others.size(); ++k) {
                if (types[k].kind != Kind::Text)
                    continue;
                texts = true;
                if (!(mssql && types[k].text_literal && left_type.column && literals_read))
                    Mark(others[k].first, others[k].second, std::string(kTimeConversion));
            }
            // A time that no column holds, such as ISNULL(DT, '19000101'), is read as a time
            // too, in the one form the times are held (an Oracle DATE column holds a date as it
            // was written, with or without its time).
            if (texts && (!left_type.column || !mssql))
                Mark(left, left_end, std::string(kTimeConversion));
            return;
        }
        if (left_type.kind != Kind::Number)
            return;
        for (size_t k = 0; k < others.size(); ++k) {
            if (types[k].kind == Kind::Text &&
                !(mssql && types[k].text_literal && left_type.column && literals_read))
                Mark(others[k].first, others[k].second, mssql ? left_type.number : "number");
        }
    }

    // MS SQL's binary value compared with a number of an integer type converts to that type (its
    // rightmost bytes); beside another number type it is not served. False for another pair.
    bool BinaryAgainstInteger(size_t op, std::pair<size_t, size_t> a, const OperandType& a_type,
                              std::pair<size_t, size_t> b, const OperandType& b_type) {
        using Kind = OperandType::Kind;
        if (m_dialect != NumberDialect::MSSql)
            return false;
        if (a_type.kind == Kind::Number && b_type.kind == Kind::Binary)
            return BinaryAgainstInteger(op, b, b_type, a, a_type);
        if (a_type.kind != Kind::Binary || b_type.kind != Kind::Number)
            return false;
        ServeComparison(op, a_type, b_type);
        const std::string type = b_type.number.empty() ? "int" : LowerCase1252(b_type.number);
        if (!IsOneOf(TypeName(type), {"int", "integer", "bigint", "smallint", "tinyint"}))
            throw ServerError(ErrorKind::NotSupported,
                              "not served by this personality: a comparison of binary and " + type);
        Mark(a.first, a.second, type);
        return true;
    }

    // A time compared with a number: MS SQL converts the number to a datetime (days since 1
    // January 1900, the fraction a part of the day); Oracle compares no DATE with a NUMBER
    // (ServeComparison refused it).
    void TimeAgainstNumber(size_t left, size_t left_end, const OperandType& left_type,
                           const std::vector<std::pair<size_t, size_t>>& others,
                           const std::vector<OperandType>& types) {
        using Kind = OperandType::Kind;
        const bool left_time = left_type.kind == Kind::Time;
        const bool left_number = left_type.kind == Kind::Number;
        if (!left_time && !left_number)
            return;
        for (size_t k = 0; k < others.size(); ++k) {
            const Kind other = types[k].kind;
            if (!(left_time ? other == Kind::Number : other == Kind::Time) ||
                m_dialect == NumberDialect::Oracle)
                continue;
            if (left_time)
                Mark(others[k].first, others[k].second, std::string(kTimeConversion));
            else
                Mark(left, left_end, std::string(kTimeConversion));
        }
    }

    // Oracle compares a CHAR column with a varying text (a VARCHAR2 column, an expression, a
    // bound value) without padding: the varying side compares as it is, blanks and all.
    void Unpad(size_t left, size_t left_end, const OperandType& left_type,
               const std::vector<std::pair<size_t, size_t>>& others,
               const std::vector<OperandType>& types) {
        using Kind = OperandType::Kind;
        const auto varying = [](const OperandType& type) {
            return type.kind == Kind::Text && !type.padded && !type.text_literal;
        };
        bool padded_other = false;
        for (size_t k = 0; k < others.size(); ++k) {
            padded_other = padded_other || types[k].padded;
            if (left_type.padded && varying(types[k]))
                Mark(others[k].first, others[k].second, std::string(kUnpadded));
        }
        if (padded_other && varying(left_type))
            Mark(left, left_end, std::string(kUnpadded));
    }

    // The family of an operand's type; 0 for NULL and for an operand of no known type.
    static unsigned FamilyOf(const OperandType& type) {
        if (type.null)
            return 0;
        switch (type.kind) {
        case OperandType::Kind::Number:
            return kNumberFamily;
        case OperandType::Kind::Text:
            return kTextFamily;
        case OperandType::Kind::Time:
            return kTimeFamily;
        case OperandType::Kind::Binary:
            return kBinaryFamily;
        default:
            return 0;
        }
    }

    // The name the server's messages give an operand's type.
    std::string ServerTypeName(const OperandType& type) const {
        const bool mssql = m_dialect == NumberDialect::MSSql;
        switch (type.kind) {
        case OperandType::Kind::Number:
            return !mssql                ? "NUMBER"
                   : type.number.empty() ? "int"
                                         : LowerCase1252(std::string(TypeName(type.number)));
        case OperandType::Kind::Text:
            return mssql ? "varchar" : "CHAR";
        case OperandType::Kind::Time:
            return mssql ? "datetime" : "DATE";
        case OperandType::Kind::Binary:
            return mssql ? "varbinary" : "RAW";
        default:
            return "unknown";
        }
    }

    // The operator at item op between operands of the types left and right (left nullptr for a
    // sign) as a row of the served table serves it, or its refusal. An operand of no family
    // (NULL, a column stored as it is) takes the other's.
    void ServeOperator(size_t op, const OperandType* left, const OperandType& right) const {
        ServeOperator(At(op).text, left, right);
    }

    // A comparison by the symbol at item op (kNoItem: as = compares) as ServeOperator.
    void ServeComparison(size_t op, const OperandType& left, const OperandType& right) const {
        ServeOperator(op == kNoItem ? std::string_view("=") : At(op).text, &left, right);
    }

    void ServeOperator(std::string_view text, const OperandType* left,
                       const OperandType& right) const {
        const bool sign = left == nullptr;
        const unsigned a = sign ? 0 : FamilyOf(*left);
        const unsigned b = FamilyOf(right);
        if ((a == 0 && !sign) || b == 0)
            return;
        if (!OperatorRow(m_dialect, text, a, b))
            throw OperatorRefusal(m_dialect, text, a, sign ? "" : ServerTypeName(*left), b,
                                  ServerTypeName(right));
    }

    // The conversion by the call (CAST, CONVERT, TO_NUMBER, ..., "write") of a value of the type
    // source to the type target as a row of the served table serves it, or its refusal.
    void ServeConversion(std::string_view call, const OperandType& source,
                         const OperandType& target) const {
        const unsigned from = FamilyOf(source);
        const unsigned to = FamilyOf(target);
        if (from == 0 || to == 0)
            return;
        if (!ConversionRow(m_dialect, call, from, to))
            throw ConversionRefusal(m_dialect, call, from, ServerTypeName(source), to,
                                    ServerTypeName(target));
    }

    // An operand whose type cannot be known (a call of a function that has no entry in the
    // personality's table of result types, a column of no table of the statement or of no type
    // of the servers', a variable, a mix of types the server would refuse, a subquery's column
    // of none of these) is refused: compared, assigned or reckoned as stored it could match or
    // change rows the server would not. NULL needs no type.
    void RefuseUntyped(size_t begin, size_t end, const OperandType& type) const {
        if (type.kind != OperandType::Kind::Unknown || type.null || !m_refuse_untyped)
            return;
        while (m_items.IsSymbol(begin, end, "(") && m_items.Match(begin) == end - 1) {
            ++begin;
            --end;
        }
        if (begin >= end)
            return;
        if (!type.named && IsColumnReference(begin, end) && !HasCommonTables())
            throw NoSuchColumn(begin, end);
        throw ServerError(
            ErrorKind::NotSupported,
            std::string(m_dialect == NumberDialect::MSSql ? "The MS SQL" : "The Oracle") +
                " statement translator cannot tell the type of " + m_items.Original(begin, end) +
                ".");
    }

    // Whether [begin, end) is a name or a dotted name.
    bool IsColumnReference(size_t begin, size_t end) const {
        for (size_t k = begin; k < end; k += 2) {
            if (!At(k).IsName() || m_keyword(k) ||
                (k + 1 < end && !m_items.IsSymbol(k + 1, end, ".")))
                return false;
        }
        return true;
    }

    // Whether the statement names common tables (WITH name AS (...)), whose columns the
    // statement's tables do not show.
    bool HasCommonTables() const {
        for (size_t k = m_begin; k < m_end; ++k) {
            if (m_items.IsWord(k, m_end, "WITH") && k + 2 < m_end && At(k + 1).IsName() &&
                (m_items.IsWord(k + 2, m_end, "AS") || m_items.IsSymbol(k + 2, m_end, "(")))
                return true;
        }
        return false;
    }

    // The server's error for a name that is no column of the statement's tables, derived tables
    // or catalogue: the engine would refuse it as well, or read it as a select list's alias,
    // which the server refuses.
    ServerError NoSuchColumn(size_t begin, size_t end) const {
        if (m_dialect == NumberDialect::MSSql)
            return ServerError(ErrorKind::Syntax,
                               "Invalid column name '" + m_items.Original(begin, end) + "'.", 207);
        std::string name;
        for (size_t k = begin; k < end; k += 2)
            name += (name.empty() ? "" : ".") + OracleNameOfStored(m_stored_name(k));
        return ServerError(ErrorKind::Syntax, "ORA-00904: \"" + name + "\": invalid identifier",
                           904);
    }

    void Mark(size_t begin, size_t end, const std::string& type) {
        const size_t marked_end = m_typing.conversion_ends[begin];
        if (marked_end != kNoItem && marked_end != end) {
            m_typing.nested_conversions[{begin, end}] = type;
            return;
        }
        m_typing.conversions[begin] = type;
        m_typing.conversion_ends[begin] = end;
    }

    OperandType Number(std::string type) const {
        OperandType result;
        result.kind = OperandType::Kind::Number;
        result.number = std::move(type);
        return result;
    }

    // An operand the statement shows but gives no type to compare by.
    static OperandType Untyped() {
        OperandType result;
        result.named = true;
        return result;
    }

    static OperandType Text() {
        OperandType result;
        result.kind = OperandType::Kind::Text;
        return result;
    }

    static OperandType Time() {
        OperandType result;
        result.kind = OperandType::Kind::Time;
        return result;
    }

    // The type of a declared type: a character or number type; none for another.
    OperandType OfDeclared(const std::string& declared) const {
        if (IsCharacterTypeName(declared))
            return Text();
        if (IsTimeTypeName(declared))
            return Time();
        if (IsNumberTypeName(declared))
            return Number(m_dialect == NumberDialect::Oracle ? "number" : LowerCase1252(declared));
        if (IsBinaryTypeName(declared)) {
            OperandType binary;
            binary.kind = OperandType::Kind::Binary;
            return binary;
        }
        return OperandType();
    }

    // The type of the operand [begin, end) as the statement shows it.
    OperandType TypeOf(size_t begin, size_t end) const {
        if (begin >= end)
            return OperandType();
        const Token& first = At(begin);
        if (end == begin + 1) {
            switch (first.kind) {
            case TokenKind::Number:
                if (first.text.size() > 1 && first.text[0] == '0' &&
                    (first.text[1] == 'x' || first.text[1] == 'X')) {
                    OperandType binary; // MS SQL's 0x... literal of bytes
                    binary.kind = OperandType::Kind::Binary;
                    return binary;
                }
                return Number(MSSqlLiteralType(first.text));
            case TokenKind::String:
            case TokenKind::NationalString: {
                OperandType text = Text();
                text.text_literal = true;
                return text;
            }
            case TokenKind::Marker:
                return OfMarker(begin);
            default:
                break;
            }
        }
        if (end == begin + 2 && IsTimeLiteral(begin))
            return Time();
        if (end == begin + 1 && first.kind == TokenKind::Word && first.Is("NULL")) {
            OperandType null;
            null.null = true;
            return null;
        }
        if (end == begin + 2 && (first.Is("-") || first.Is("+")) &&
            At(begin + 1).kind == TokenKind::Number)
            return Number(MSSqlLiteralType(At(begin + 1).text));
        if ((first.Is("-") || first.Is("+")) && first.kind == TokenKind::Symbol &&
            PrimaryEnd(begin + 1) == end)
            return ResultOf(TypeOf(begin + 1, end));
        if (OperandType column = OfColumn(begin, end);
            column.kind != OperandType::Kind::Unknown || column.named)
            return column;
        if (end == begin + 1)
            if (std::optional<OperandType> word = OfWord(first))
                return *word;
        if (m_items.IsSymbol(begin, end, "(") && m_items.Match(begin) == end - 1) {
            if (!m_items.IsWord(begin + 1, end, "SELECT"))
                return TypeOf(begin + 1, end - 1);
            const auto [column, column_end] = SelectedColumn(begin + 1, end - 1);
            return column == kNoItem ? OperandType() : ResultOf(TypeOf(column, column_end));
        }
        if (m_items.IsWord(begin, end, "CASE") && m_items.CaseEnd(begin, end) == end - 1)
            return OfCase(begin, end - 1);
        if (first.kind == TokenKind::Word && m_items.IsSymbol(begin + 1, end, "(") &&
            m_items.Match(begin + 1) == end - 1)
            return OfFunction(begin, end);
        return OfChain(begin, end);
    }

    // A word or variable that is a value of the server's own: the time, the row's number, the
    // session's user or process.
    std::optional<OperandType> OfWord(const Token& token) const {
        if (m_dialect == NumberDialect::MSSql) {
            if (token.kind == TokenKind::SystemVariable)
                return Number(SameName(token.text, "@@IDENTITY") ? "numeric(38,0)" : "int");
            if (token.Is("CURRENT_TIMESTAMP"))
                return Time();
            return std::nullopt;
        }
        if (token.Is("SYSDATE") || token.Is("SYSTIMESTAMP"))
            return Time();
        if (token.Is("ROWNUM"))
            return Number("number");
        if (token.Is("USER"))
            return Text();
        return std::nullopt;
    }

    OperandType OfMarker(size_t item) const {
        size_t ordinal = 0;
        for (size_t k = 0; k < item; ++k)
            ordinal += m_items.At(k).kind == TokenKind::Marker ? 1 : 0;
        if (ordinal >= m_marker_kinds.size())
            return OperandType();
        switch (m_marker_kinds[ordinal]) {
        case 'i':
            return Number("int");
        case 'b':
            return Number("bigint");
        case 'r':
            return Number("float");
        case 't':
            return Text();
        case 'n': {
            OperandType null;
            null.null = true;
            return null;
        }
        default:
            return OperandType();
        }
    }

    // The items of a column reference alone (name, table.name, owner.table.name): the column's
    // and its qualifier's (kNoItem without one); none for another operand.
    std::optional<std::pair<size_t, size_t>> ColumnReference(size_t begin, size_t end) const {
        size_t column = begin, qualifier = kNoItem;
        if (begin >= end || !At(begin).IsName() || m_keyword(begin) || At(begin).Is("NULL") ||
            At(begin).Is("CASE"))
            return std::nullopt;
        for (size_t k = begin + 1; k < end; k += 2) {
            if (!m_items.IsSymbol(k, end, ".") || k + 1 >= end || !At(k + 1).IsName())
                return std::nullopt;
            qualifier = column;
            column = k + 1;
        }
        return std::make_pair(column, qualifier);
    }

    // The declared type of a column reference alone.
    std::optional<std::string> ColumnDeclared(size_t begin, size_t end) const {
        const auto reference = ColumnReference(begin, end);
        return reference ? DeclaredType(reference->first, reference->second) : std::nullopt;
    }

    // A name of no table inside a subquery, found in the query that holds it first, then
    // outwards, as the server finds it: a table of the subquery, or a derived table of it that
    // names it, hides the outer tables' column of that name. None where no query holding it
    // has it (a name of the statement's own tables).
    std::optional<OperandType> ScopedColumn(size_t column) const {
        for (size_t open = EnclosingQuery(column); open != kNoItem; open = EnclosingQuery(open)) {
            std::pair<size_t, size_t> derived{kNoItem, kNoItem};
            const std::vector<std::string> tables =
                QueryTables(open + 1, m_items.Match(open), derived, column);
            if (!tables.empty())
                if (auto declared = m_types.DeclaredType(tables, m_stored_name(column)))
                    return OfDeclaredColumn(*declared);
            if (derived.first != kNoItem) {
                const OperandType type = TypeOf(derived.first, derived.second);
                OperandType result = ResultOf(type);
                result.padded = type.padded;
                result.named = true;
                return result;
            }
        }
        return std::nullopt;
    }

    // A column reference alone.
    OperandType OfColumn(size_t begin, size_t end) const {
        const auto reference = ColumnReference(begin, end);
        if (!reference)
            return OperandType();
        const auto [column, qualifier] = *reference;
        if (qualifier == kNoItem)
            if (auto scoped = ScopedColumn(column))
                return *scoped;
        const auto declared = DeclaredType(column, qualifier);
        if (!declared) {
            if (m_dialect == NumberDialect::Oracle && qualifier != kNoItem &&
                (At(column).Is("NEXTVAL") || At(column).Is("CURRVAL")))
                return Number("number");
            return OfDerivedColumn(column, qualifier);
        }
        return OfDeclaredColumn(*declared);
    }

    // A column of a table of that declared type.
    OperandType OfDeclaredColumn(const std::string& declared) const {
        // A column without a declared type is one of a table made outside the personalities
        // (the servers have none such): its values compare as they are stored, as it asks.
        if (declared.empty()) {
            OperandType stored;
            stored.kind = OperandType::Kind::Stored;
            return stored;
        }
        OperandType type = OfDeclared(declared);
        type.column = true;
        type.named = true;
        type.padded =
            m_dialect == NumberDialect::Oracle && IsOneOf(TypeName(declared), {"CHAR", "NCHAR"});
        return type;
    }

    // A column of a derived table (FROM (SELECT ...) alias), typed as the member of its query
    // that it names; a column that a * of the query shows, as the column of the query's tables.
    OperandType OfDerivedColumn(size_t column, size_t qualifier) const {
        FindTables();
        const std::string name = LowerCase1252(m_stored_name(column));
        for (const auto& [alias, query] : m_derived) {
            if (qualifier != kNoItem && alias != LowerCase1252(m_stored_name(qualifier)))
                continue;
            const auto [select, close] = query;
            const auto list = SelectList(select, close);
            for (const auto& [member, member_end] : list) {
                if (At(member_end - 1).Is("*")) {
                    if (qualifier == kNoItem)
                        continue;
                    if (auto declared = DeclaredType(column, kNoItem)) {
                        OperandType result = ResultOf(OfDeclared(*declared));
                        result.named = true;
                        return result;
                    }
                    continue;
                }
                const auto [expression_end, output] = MemberName(member, member_end);
                if (output == kNoItem || LowerCase1252(m_stored_name(output)) != name)
                    continue;
                const OperandType type = TypeOf(member, expression_end);
                OperandType result = ResultOf(type);
                result.padded = type.padded;
                result.named = true;
                return result;
            }
        }
        return OperandType();
    }

    // The members of the select list of the query SELECT ... FROM at select, up to end.
    std::vector<std::pair<size_t, size_t>> SelectList(size_t select, size_t end) const {
        const size_t first = SelectListBegin(select, end);
        size_t from = first;
        while (from < end && !EndsSelectList(from, end))
            from = m_items.IsWord(from, end, "CASE") ? m_items.CaseEnd(from, end) + 1
                                                     : m_items.Skip(from);
        return m_items.Split(first, std::min(from, end));
    }

    // Of a select list's member [begin, end): where its expression ends and the item of the name
    // it gives its column (its alias, its column's name), kNoItem for none.
    std::pair<size_t, size_t> MemberName(size_t begin, size_t end) const {
        const size_t last = end - 1;
        if (!At(last).IsName() || (m_keyword(last) && end - begin > 1))
            return {end, kNoItem};
        if (end - begin == 1 || m_items.IsSymbol(last - 1, end, "."))
            return {end, last};
        if (m_items.IsWord(last - 1, end, "AS"))
            return {last - 1, last};
        return {last, last};
    }

    // An expression's type as a value of its own: no column, no literal.
    static OperandType ResultOf(OperandType type) {
        type.column = false;
        type.text_literal = false;
        return type;
    }

    // Of two types of results, the one the server gives them together: on MS SQL by its data
    // type precedence (a time over numbers over texts), on Oracle the first's.
    OperandType Together(const OperandType& a, const OperandType& b) const {
        using Kind = OperandType::Kind;
        if (a.kind == Kind::Unknown || b.kind == Kind::Unknown)
            return OperandType();
        if (m_dialect == NumberDialect::Oracle)
            return a;
        const auto rank = [](Kind kind) { return kind == Kind::Time ? 3 : kind == Kind::Number; };
        if (a.kind == Kind::Number && b.kind == Kind::Number)
            return Number(Wider(a.number, b.number));
        return rank(b.kind) > rank(a.kind) ? b : a;
    }

    // CASE ... END at begin and end: the type of its results, THEN's and ELSE's (NULL aside).
    OperandType OfCase(size_t begin, size_t end) const {
        std::optional<OperandType> type;
        for (size_t k = begin + 1; k < end; k = m_items.Skip(k)) {
            if (m_items.IsWord(k, end, "CASE")) {
                k = m_items.CaseEnd(k, end);
                continue;
            }
            if (!m_items.IsWord(k, end, "THEN") && !m_items.IsWord(k, end, "ELSE"))
                continue;
            const size_t result_end = RightOperandEnd(k + 1);
            if (result_end == k + 2 && At(k + 1).Is("NULL"))
                continue;
            const OperandType result = ResultOf(TypeOf(k + 1, result_end));
            // Oracle refuses results of different kinds (ORA-00932).
            if (type && m_dialect == NumberDialect::Oracle && type->kind != result.kind)
                return OperandType();
            type = type ? Together(*type, result) : result;
        }
        return type ? *type : OperandType();
    }

    // A function call, typed by its entry in the dialect's table of functions.
    OperandType OfFunction(size_t begin, size_t end) const {
        const FunctionResult* entry = FunctionResultOf(m_dialect, At(begin).text);
        if (!entry)
            return OperandType();
        const size_t open = begin + 1;
        const auto args = m_items.Split(open + 1, end - 1);
        const auto argument = [&](size_t k) {
            if (k >= args.size())
                return OperandType();
            size_t first = args[k].first;
            if (m_items.IsWord(first, args[k].second, "DISTINCT"))
                ++first;
            if (args[k].second == first + 1 && At(first).Is("NULL"))
                return OperandType();
            return ResultOf(TypeOf(first, args[k].second));
        };
        switch (entry->rule) {
        case ResultRule::Text:
            return Text();
        case ResultRule::Number:
            return Number(std::string(entry->number));
        case ResultRule::Datetime:
            return Time();
        case ResultRule::First: {
            OperandType first = argument(0);
            // NULLIF(NULL, x) aside, ISNULL(NULL, 0) and NVL(NULL, 0) are of the second's.
            return first.kind == OperandType::Kind::Unknown && args.size() == 2 &&
                           args[0].second == args[0].first + 1 && At(args[0].first).Is("NULL")
                       ? argument(1)
                       : first;
        }
        case ResultRule::Arguments: {
            std::optional<OperandType> type;
            for (size_t k = 0; k < args.size(); ++k) {
                if (args[k].second == args[k].first + 1 && At(args[k].first).Is("NULL"))
                    continue;
                const OperandType next = argument(k);
                type = type ? Together(*type, next) : next;
            }
            return type ? *type : OperandType();
        }
        case ResultRule::Second:
            return argument(1);
        case ResultRule::Decode:
            return argument(2);
        case ResultRule::Cast:
            break;
        }
        if (SameName(At(begin).text, "CAST")) {
            size_t as = open + 1;
            while (as < end - 1 && !m_items.IsWord(as, end, "AS"))
                as = m_items.Skip(as);
            return as + 1 < end - 1 ? OfTypeText(as + 1, end - 1) : OperandType();
        }
        return args.empty() ? OperandType() : OfTypeText(args[0].first, args[0].second);
    }

    // The type that the items [begin, end) of CAST or CONVERT name.
    OperandType OfTypeText(size_t begin, size_t end) const {
        std::string declared;
        for (size_t k = begin; k < end; ++k)
            declared += At(k).text;
        // DOUBLE PRECISION is both servers' float.
        if (SameName(declared, "doubleprecision"))
            declared = "float";
        return OfDeclared(declared);
    }

    // Terms joined by arithmetic: a number of numbers, a text of texts joined by || (or by + under
    // MS SQL).
    OperandType OfChain(size_t begin, size_t end) const {
        std::string number;
        bool numbers = true, texts = true, concatenation = false, plus_only = true;
        bool any_number = false;
        int times = 0;
        size_t term = begin;
        while (term < end) {
            size_t k = term;
            if (m_items.IsSymbol(k, end, "-") || m_items.IsSymbol(k, end, "+"))
                ++k;
            if (k >= end)
                return OperandType();
            k = m_items.Skip(k);
            while (k < end && !IsArithmetic(At(k)))
                k = m_items.Skip(k);
            if (k == end && term == begin)
                return OperandType(); // no chain
            const OperandType type = TypeOf(term, k);
            // A text term converts to the number beside it (Reckon).
            numbers = numbers && (type.kind == OperandType::Kind::Number ||
                                  type.kind == OperandType::Kind::Text);
            any_number = any_number || type.kind == OperandType::Kind::Number;
            times += type.kind == OperandType::Kind::Time ? 1 : 0;
            texts = texts && type.kind == OperandType::Kind::Text;
            if (type.kind == OperandType::Kind::Number)
                number = Wider(number, type.number);
            if (k < end) {
                concatenation = concatenation || At(k).Is("||");
                plus_only = plus_only && At(k).Is("+");
            }
            term = k + 1;
        }
        if (concatenation)
            return Text();
        // A time plus or minus days is a time; on Oracle the difference of two DATEs is days.
        if (times == 1 || (times == 2 && m_dialect == NumberDialect::Oracle))
            return times == 2 ? Number("number") : Time();
        if (texts && plus_only && m_dialect == NumberDialect::MSSql)
            return Text();
        if (numbers && (any_number || m_dialect == NumberDialect::Oracle))
            return Number(any_number ? number : "number");
        return OperandType();
    }

    // The tables of the statement, by name and by alias (lower case), found at the first
    // column that needs them.
    void FindTables() const {
        if (m_tables_found)
            return;
        m_tables_found = true;
        for (size_t k = m_begin; k < m_end; ++k) {
            if (At(k).kind != TokenKind::Word || !m_keyword(k))
                continue;
            const bool list = At(k).Is("FROM");
            if (!(list || At(k).Is("JOIN") || At(k).Is("UPDATE") || At(k).Is("INTO") ||
                  (At(k).Is("DELETE") && !m_items.IsWord(k + 1, m_end, "FROM"))))
                continue;
            // The table an INSERT writes is no table of its query or values: a name there is
            // a column of the query's tables (a derived table's alias of that name too).
            if (At(k).Is("INTO") && k > m_begin && m_items.IsWord(k - 1, m_end, "INSERT"))
                continue;
            size_t name = k + 1;
            if (m_items.IsWord(name, m_end, "TOP")) { // UPDATE TOP (n) [PERCENT] table
                name = m_items.Skip(name + 1);
                if (m_items.IsWord(name, m_end, "PERCENT"))
                    ++name;
            }
            while (name < m_end && m_items.IsSymbol(name, m_end, "(") &&
                   m_items.IsWord(name + 1, m_end, "SELECT") && m_items.Match(name) < m_end) {
                // A derived table: its alias names the query's columns.
                size_t last = m_items.Match(name);
                size_t alias = m_items.IsWord(last + 1, m_end, "AS") ? last + 2 : last + 1;
                const bool named = alias < m_end && At(alias).IsName() && !m_keyword(alias);
                m_derived.emplace_back(named ? LowerCase1252(m_stored_name(alias)) : std::string(),
                                       std::make_pair(name + 1, m_items.Match(name)));
                if (named)
                    last = alias;
                if (!list || !m_items.IsSymbol(last + 1, m_end, ","))
                    break;
                name = last + 2;
            }
            while (name < m_end && At(name).IsName() && !m_keyword(name)) {
                size_t last = name;
                while (m_items.IsSymbol(last + 1, m_end, ".") && last + 2 < m_end &&
                       At(last + 2).IsName())
                    last += 2;
                const std::string table = m_stored_name(last);
                m_tables.push_back(table);
                m_by_name[LowerCase1252(table)] = table;
                size_t alias = m_items.IsWord(last + 1, m_end, "AS") ? last + 2 : last + 1;
                if (alias < m_end && At(alias).IsName() && !m_keyword(alias)) {
                    m_by_name[LowerCase1252(m_stored_name(alias))] = table;
                    last = alias;
                }
                if (!list || !m_items.IsSymbol(last + 1, m_end, ","))
                    break;
                name = last + 2;
            }
        }
    }

    // The declared type of the column at item column (qualified by the item qualifier, kNoItem
    // for none) in the statement's tables.
    std::optional<std::string> DeclaredType(size_t column, size_t qualifier) const {
        FindTables();
        std::vector<std::string> tables;
        if (qualifier != kNoItem) {
            const auto found = m_by_name.find(LowerCase1252(m_stored_name(qualifier)));
            if (found == m_by_name.end())
                return std::nullopt;
            tables.push_back(found->second);
        } else {
            tables = m_tables;
        }
        if (tables.empty())
            return std::nullopt;
        return m_types.DeclaredType(tables, m_stored_name(column));
    }

    // The "(" of the innermost query (a parenthesized SELECT) that holds the item, kNoItem when
    // none does.
    size_t EnclosingQuery(size_t item) const {
        size_t depth = 0;
        for (size_t k = item; k-- > m_begin;) {
            if (m_items.IsSymbol(k, m_end, ")"))
                ++depth;
            else if (m_items.IsSymbol(k, m_end, "(")) {
                if (depth > 0) {
                    --depth;
                    continue;
                }
                if (m_items.IsWord(k + 1, m_end, "SELECT"))
                    return k;
            }
        }
        return kNoItem;
    }

    // The tables that the FROM and JOIN clauses of the query [begin, end) name, not those of its
    // subqueries; derived set to the member (without its alias) of a derived table of it that
    // names the column at item column, when one does.
    std::vector<std::string> QueryTables(size_t begin, size_t end,
                                         std::pair<size_t, size_t>& derived, size_t column) const {
        std::vector<std::string> tables;
        const std::string name = LowerCase1252(m_stored_name(column));
        for (size_t k = begin; k < end; k = m_items.Skip(k)) {
            if (!m_items.IsWord(k, end, "FROM") && !m_items.IsWord(k, end, "JOIN") &&
                !m_items.IsSymbol(k, end, ","))
                continue;
            const size_t at = k + 1;
            if (m_items.IsSymbol(at, end, "(") && m_items.IsWord(at + 1, end, "SELECT")) {
                if (column > at && column < m_items.Match(at))
                    continue; // the derived table the name stands in sees no sibling
                for (const auto& [member, member_end] : SelectList(at + 1, m_items.Match(at))) {
                    const auto [expression_end, output] = MemberName(member, member_end);
                    if (derived.first == kNoItem && output != kNoItem &&
                        LowerCase1252(m_stored_name(output)) == name)
                        derived = {member, expression_end};
                }
                continue;
            }
            // A comma lists tables only after FROM at this depth.
            if (m_items.IsSymbol(k, end, ",")) {
                size_t clause = k, depth = 0;
                while (clause-- > begin) {
                    if (m_items.IsSymbol(clause, end, ")"))
                        ++depth;
                    else if (m_items.IsSymbol(clause, end, "(") && depth > 0)
                        --depth;
                    else if (depth == 0 && At(clause).kind == TokenKind::Word &&
                             m_keyword(clause) && !At(clause).Is("AS"))
                        break;
                }
                if (clause < begin || clause == kNoItem || !m_items.IsWord(clause, end, "FROM"))
                    continue;
            }
            if (at >= end || !At(at).IsName() || m_keyword(at))
                continue;
            size_t last = at;
            while (m_items.IsSymbol(last + 1, end, ".") && last + 2 < end && At(last + 2).IsName())
                last += 2;
            tables.push_back(m_stored_name(last));
        }
        return tables;
    }

    const StatementItems& m_items;
    size_t m_begin, m_end;
    NumberDialect m_dialect;
    const KeywordAt& m_keyword;
    const StoredNameAt& m_stored_name;
    const ColumnTypes& m_types;
    std::string_view m_marker_kinds;
    ComparisonTyping& m_typing;
    std::vector<size_t> m_start;      // per item of the statement: its operand's first item
    std::vector<bool> m_assignment;   // per item: the = of a SET assignment
    std::vector<size_t> m_open;       // per item: the ( of a ), else kNoItem
    std::vector<size_t> m_case_begin; // per item: the CASE of an END, else kNoItem
    bool m_refuse_untyped = true;
    mutable bool m_tables_found = false;
    mutable std::vector<std::string> m_tables;
    mutable std::unordered_map<std::string, std::string> m_by_name;
    // The derived tables by alias (lower case): their query's SELECT and closing parenthesis.
    mutable std::vector<std::pair<std::string, std::pair<size_t, size_t>>> m_derived;
};

} // namespace

std::string MarkerKinds(const std::vector<SqlValue>& values) {
    std::string kinds;
    kinds.reserve(values.size());
    for (const SqlValue& value : values) {
        switch (value.kind) {
        case SqlValue::Kind::Integer:
            kinds += value.integer >= INT_MIN && value.integer <= INT_MAX ? 'i' : 'b';
            break;
        case SqlValue::Kind::Real:
            kinds += 'r';
            break;
        case SqlValue::Kind::Text:
            kinds += 't';
            break;
        case SqlValue::Kind::Null:
            kinds += 'n';
            break;
        default:
            kinds += '-';
            break;
        }
    }
    return kinds;
}

std::string MSSqlLiteralType(std::string_view literal) {
    if (literal.find_first_of("eE") != std::string_view::npos)
        return "float";
    const size_t point = literal.find('.');
    if (point == std::string_view::npos) {
        const size_t first = std::min(literal.find_first_not_of('0'), literal.size());
        const std::string_view digits = literal.substr(first);
        if (digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647"))
            return "int";
        return digits.size() > 38 ? "float" : "numeric(38,0)";
    }
    const size_t scale = std::min<size_t>(literal.size() - point - 1, 38);
    return "numeric(38," + std::to_string(scale) + ")";
}

void NoteNumberComparisons(const StatementItems& items, size_t begin, size_t end,
                           NumberDialect dialect, const KeywordAt& keyword,
                           const StoredNameAt& stored_name, const ColumnTypes& types,
                           std::string_view marker_kinds, ComparisonTyping& typing) {
    Typing(items, begin, end, dialect, keyword, stored_name, types, marker_kinds, typing).Run();
}

} // namespace platform::dbserver
