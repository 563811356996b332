#include "platform/dbserver/comparison_types.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/sql_literals.h"

#include <algorithm>
#include <strings.h>
#include <unordered_map>

namespace platform::dbserver {

namespace {

bool IsArithmetic(const Token& token) {
    return token.kind == TokenKind::Symbol &&
           IsOneOf(token.text, {"+", "-", "*", "/", "%", "&", "|", "^", "~", "||", "."});
}

bool IsComparisonSymbol(const Token& token) {
    return token.kind == TokenKind::Symbol &&
           IsOneOf(token.text, {"=", "<>", "!=", "<", ">", "<=", ">="});
}

bool IsNumberTypeName(const std::string& declared) {
    size_t length = 0;
    while (length < declared.size() && declared[length] != '(' && declared[length] != ' ')
        ++length;
    return IsOneOf(std::string_view(declared).substr(0, length),
                   {"NUMBER", "NUMERIC", "DECIMAL", "INTEGER", "INT", "SMALLINT", "TINYINT",
                    "BIGINT", "FLOAT", "REAL", "DOUBLE", "MONEY", "SMALLMONEY", "BIT"});
}

// The wider of two MS SQL number types as the server ranks them: float over numeric over int; of
// two numerics the one of more fraction digits.
std::string Wider(const std::string& a, const std::string& b) {
    const auto rank = [](const std::string& type) {
        return type == "float" ? 2 : type.rfind("numeric", 0) == 0 ? 1 : 0;
    };
    const auto scale = [](const std::string& type) {
        const size_t comma = type.find(',');
        return comma == std::string::npos ? 0 : std::stoi(type.substr(comma + 1));
    };
    if (a.empty() || rank(b) > rank(a) || (rank(a) == 1 && rank(b) == 1 && scale(b) > scale(a)))
        return b;
    return a;
}

class Typing {
public:
    Typing(const StatementItems& items, size_t begin, size_t end, NumberDialect dialect,
           const KeywordAt& keyword, const StoredNameAt& stored_name, const ColumnTypes& types,
           ComparisonTyping& typing)
        : m_items(items), m_begin(begin), m_end(end), m_dialect(dialect), m_keyword(keyword),
          m_stored_name(stored_name), m_types(types), m_typing(typing) {}

    void Run() {
        bool in_set = false; // in the assignments of UPDATE ... SET
        for (size_t k = m_begin; k < m_end; ++k) {
            if (At(k).kind == TokenKind::Word && m_keyword(k)) {
                if (At(k).Is("SET"))
                    in_set = true;
                else if (At(k).Is("WHERE") || At(k).Is("FROM"))
                    in_set = false;
            }
            if (in_set && k > m_begin &&
                (m_items.IsWord(k - 1, m_end, "SET") || m_items.IsSymbol(k - 1, m_end, ",")))
                continue;
            size_t column = kNoItem, qualifier = kNoItem, last = kNoItem;
            if (StartsOperandHere(k) && (Number(k) != kNoItem || Text(k)) &&
                IsComparison(NumberEnd(k)) && ColumnAt(NumberEnd(k) + 1, column, qualifier, last) &&
                EndsOperandAfter(last)) {
                Note(NumberEnd(k) + 1, column, qualifier, {k});
                continue;
            }
            if (!ColumnAt(k, column, qualifier, last) || !StartsOperandHere(k))
                continue;
            size_t next = last + 1;
            if (IsComparison(next)) {
                if ((Number(next + 1) != kNoItem || Text(next + 1)) &&
                    EndsOperandAfter(NumberEnd(next + 1) - 1))
                    Note(k, column, qualifier, {next + 1});
                continue;
            }
            if (m_items.IsWord(next, m_end, "NOT"))
                ++next;
            if (m_items.IsWord(next, m_end, "BETWEEN")) {
                const size_t low = next + 1;
                const size_t and_word = NumberEnd(low);
                if (m_items.IsWord(and_word, m_end, "AND") &&
                    EndsOperandAfter(NumberEnd(and_word + 1) - 1))
                    Note(k, column, qualifier, {low, and_word + 1});
            } else if (m_items.IsWord(next, m_end, "IN") &&
                       m_items.IsSymbol(next + 1, m_end, "(")) {
                std::vector<size_t> values;
                bool literals = true; // a list of anything but literals stays as it stands
                for (const auto& [item, item_end] :
                     m_items.Split(next + 2, m_items.Match(next + 1)))
                    literals = literals && item_end == NumberEnd(item) &&
                               (Number(item) != kNoItem || Text(item));
                for (const auto& [item, item_end] :
                     m_items.Split(next + 2, m_items.Match(next + 1)))
                    values.push_back(item);
                if (literals && !values.empty())
                    Note(k, column, qualifier, values);
            }
        }
    }

private:
    const Token& At(size_t i) const { return m_items.At(i); }

    bool IsComparison(size_t i) const { return i < m_end && IsComparisonSymbol(At(i)); }

    // A number literal, signed or not, begins at item i: the item of its digits; else kNoItem.
    size_t Number(size_t i) const {
        if (i < m_end && At(i).kind == TokenKind::Symbol && (At(i).Is("-") || At(i).Is("+")))
            ++i;
        return i < m_end && At(i).kind == TokenKind::Number ? i : kNoItem;
    }

    bool Text(size_t i) const {
        return i < m_end &&
               (At(i).kind == TokenKind::String || At(i).kind == TokenKind::NationalString);
    }

    // The item behind the literal at item i (a signed number's sign included).
    size_t NumberEnd(size_t i) const {
        const size_t digits = Number(i);
        return digits != kNoItem ? digits + 1 : i + 1;
    }

    // The operand that begins at item i stands alone: a keyword, "(" or "," before it.
    bool StartsOperandHere(size_t i) const {
        return i == m_begin || m_items.IsSymbol(i - 1, m_end, "(") ||
               m_items.IsSymbol(i - 1, m_end, ",") ||
               (At(i - 1).kind == TokenKind::Word && m_keyword(i - 1));
    }

    // No operator binds the operand that ends at item last to what follows it.
    bool EndsOperandAfter(size_t last) const {
        const size_t next = last + 1;
        return next >= m_end ||
               (!IsArithmetic(At(next)) && !m_items.IsWord(next, m_end, "COLLATE") &&
                !m_items.IsSymbol(next, m_end, "("));
    }

    // A column reference begins at item k: its column and qualifier items (kNoItem when none)
    // and its last item.
    bool ColumnAt(size_t k, size_t& column, size_t& qualifier, size_t& last) const {
        if (k >= m_end || !At(k).IsName() || m_keyword(k) || At(k).Is("NULL") ||
            m_items.IsSymbol(k + 1, m_end, "("))
            return false;
        column = k;
        qualifier = kNoItem;
        last = k;
        while (m_items.IsSymbol(last + 1, m_end, ".") && last + 2 < m_end &&
               At(last + 2).IsName()) {
            qualifier = column;
            column = last + 2;
            last = column;
        }
        return !m_items.IsSymbol(last + 1, m_end, "(") && !m_items.IsSymbol(last + 1, m_end, ".");
    }

    // The tables of the statement, by name and by alias (lower case), found at the first
    // comparison that needs them.
    void FindTables() {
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
            size_t name = k + 1;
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

    // The comparison of the column with the literals at the items: a character column compared
    // with numbers converts, a text compared with an Oracle number column is read as a number.
    void Note(size_t reference, size_t column, size_t qualifier,
              const std::vector<size_t>& literals) {
        bool numbers = true, texts = true;
        for (size_t literal : literals) {
            numbers = numbers && Number(literal) != kNoItem;
            texts = texts && Text(literal);
        }
        if (!numbers && !(texts && m_dialect == NumberDialect::Oracle))
            return;
        FindTables();
        std::vector<std::string> tables;
        if (qualifier != kNoItem) {
            const auto found = m_by_name.find(LowerCase1252(m_stored_name(qualifier)));
            if (found == m_by_name.end())
                return;
            tables.push_back(found->second);
        } else {
            tables = m_tables;
        }
        if (tables.empty())
            return;
        const auto declared = m_types.DeclaredType(tables, m_stored_name(column));
        if (!declared)
            return;
        if (numbers && IsCharacterTypeName(*declared)) {
            std::string type = "number";
            if (m_dialect == NumberDialect::MSSql) {
                type.clear();
                for (size_t literal : literals)
                    type = Wider(type, MSSqlLiteralType(At(Number(literal)).text));
            }
            m_typing.column_conversions[reference] = type;
        } else if (texts && IsNumberTypeName(*declared)) {
            for (size_t literal : literals)
                m_typing.number_literals[literal] = true;
        }
    }

    const StatementItems& m_items;
    size_t m_begin, m_end;
    NumberDialect m_dialect;
    const KeywordAt& m_keyword;
    const StoredNameAt& m_stored_name;
    const ColumnTypes& m_types;
    ComparisonTyping& m_typing;
    bool m_tables_found = false;
    std::vector<std::string> m_tables;
    std::unordered_map<std::string, std::string> m_by_name;
};

} // namespace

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
                           ComparisonTyping& typing) {
    Typing(items, begin, end, dialect, keyword, stored_name, types, typing).Run();
}

} // namespace platform::dbserver
