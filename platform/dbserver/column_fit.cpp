#include "platform/dbserver/column_fit.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

constexpr std::string_view kTextCheck = "vtl_text_fits";
constexpr std::string_view kNumberCheck = "vtl_number_fits";
constexpr std::string_view kFloatCheck = "vtl_float_fits";
// The integer and number-text checks are named vtl_<type>_fits and vtl_<type>_number.
constexpr std::string_view kCheckPrefix = "vtl_";
constexpr std::string_view kIntegerSuffix = "_fits";
constexpr std::string_view kNumberSuffix = "_number";
constexpr std::string_view kExactSuffix = "_exact";

// The text with comments and the insides of quoted texts and names blanked out (same length), so
// that words, brackets and commas are found only where they are code.
std::string CodeOnly(const std::string& sql) {
    std::string code = sql;
    size_t i = 0;
    while (i < code.size()) {
        if (code.compare(i, 2, "--") == 0) {
            for (; i < code.size() && code[i] != '\n'; ++i)
                code[i] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t close = code.find("*/", i + 2);
            const size_t end = close == std::string::npos ? code.size() : close + 2;
            for (; i < end; ++i)
                code[i] = ' ';
        } else if (code[i] == '\'' || code[i] == '"') {
            const char quote = code[i++];
            for (; i < code.size() && code[i] != quote; ++i)
                code[i] = 'x';
            ++i;
        } else {
            ++i;
        }
    }
    return code;
}

bool IsOneOf(std::string word, std::initializer_list<const char*> words) {
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// A column definition as the schema files write it: its name as written, its type in lower case
// and the sizes given (-1 when none). No name for a table constraint.
struct SchemaColumn {
    std::string name;
    std::string type;
    long long first = -1;
    long long second = -1;
};

SchemaColumn ParseColumn(const std::string& definition, const std::string& code) {
    static const std::regex kColumn(
        R"(^\s*("[^"]*"|\[[^\]]*\]|\w+)\s+(\w+)\s*(?:\(\s*(\d{1,9})\s*(?:,\s*(\d{1,9})\s*)?\))?)");
    std::smatch match;
    if (!std::regex_search(code, match, kColumn) ||
        IsOneOf(match[1], {"constraint", "primary", "unique", "check", "foreign"}))
        return {};
    SchemaColumn column;
    column.name = definition.substr(static_cast<size_t>(match.position(1)),
                                    static_cast<size_t>(match.length(1)));
    column.type = match[2];
    for (char& c : column.type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (match[3].matched)
        column.first = std::stoll(match[3]);
    if (match[4].matched)
        column.second = std::stoll(match[4]);
    return column;
}

// The precision and scale of a NUMERIC or DECIMAL column (18 and 0 when none are given); false
// for a size the server refuses.
bool NumberSizes(const SchemaColumn& column, int& precision, int& scale) {
    precision = column.first >= 0 ? static_cast<int>(column.first) : 18;
    scale = column.second >= 0 ? static_cast<int>(column.second) : 0;
    return precision >= 1 && precision <= 38 && scale <= precision;
}

// The fit check of one column definition, or nothing for a table constraint or a type without a
// limit.
std::string FitCheckOf(const SchemaColumn& column) {
    const std::string& name = column.name;
    const std::string& type = column.type;
    if (name.empty())
        return std::string();
    if (IsOneOf(type, {"char", "varchar", "nchar", "nvarchar"}) && column.second < 0)
        return TextFitCheck(name, column.first >= 0 ? column.first : 1);
    if (IsOneOf(type, {"float", "real", "double"}))
        return FloatFitCheck(name) + NumberTextCheck(name, "float");
    if (IsOneOf(type, {"int", "smallint", "tinyint", "bigint"}))
        return IntegerFitCheck(name, type) + NumberTextCheck(name, type);
    if (type == "integer") // SQLite's own 8-byte integer
        return IntegerFitCheck(name, "bigint") + NumberTextCheck(name, "bigint");
    int precision = 0;
    int scale = 0;
    if (IsOneOf(type, {"numeric", "decimal"}) && NumberSizes(column, precision, scale))
        return NumberFitCheck(name, precision, scale) + NumberTextCheck(name, "numeric");
    return std::string();
}

// The digit triggers of one column definition of the table: SQL Server's rules, which the
// schema files follow.
std::string DigitTriggersOf(const std::string& table, const SchemaColumn& column) {
    if (column.name.empty())
        return std::string();
    if (IsOneOf(column.type, {"int", "smallint", "tinyint", "bigint", "integer"}))
        return DigitTriggers(table, column.name, DigitRule::Cut, 0);
    int precision = 0;
    int scale = 0;
    if (IsOneOf(column.type, {"numeric", "decimal"}) && NumberSizes(column, precision, scale))
        return DigitTriggers(table, column.name, DigitRule::Round, scale);
    return std::string();
}

// Where the statement that goes on at start ends: at its ";" or at the text's end.
size_t StatementEnd(const std::string& code, size_t start) {
    int depth = 0;
    size_t stop = start;
    for (; stop < code.size() && !(code[stop] == ';' && depth == 0); ++stop)
        depth += code[stop] == '(' ? 1 : code[stop] == ')' ? -1 : 0;
    return stop;
}

// A name without the brackets or double quotes that quote it.
std::string Unquoted(const std::string& name) {
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') ||
                             (name.front() == '"' && name.back() == '"')))
        return name.substr(1, name.size() - 2);
    return name;
}

// A trigger's name as SQL writes it, in double quotes.
std::string QuotedTriggerName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The name of a trigger that keeps a column's values, of the kind ("digits", "padding") and the
// event ("i", "u"): the same however the names are quoted. A table's rename gives its triggers
// names of the new table (RenamedColumnTrigger).
std::string ColumnTriggerName(const char* kind, const std::string& table, const std::string& column,
                              const char* event) {
    return QuotedTriggerName("vtl_" + std::string(kind) + "_" + Unquoted(table) + "." +
                             Unquoted(column) + "_" + event);
}

// Where the column list of the CREATE TABLE statement at start begins (its "("), or npos for a
// table made from a query.
size_t ColumnListOf(const std::string& code, size_t start) {
    static const std::regex kHead(R"(^CREATE\s+(?:TEMP\s+|TEMPORARY\s+)?TABLE\s+[^(;]*?\()",
                                  std::regex::icase);
    std::smatch match;
    const std::string rest = code.substr(start, 512);
    if (!std::regex_search(rest, match, kHead))
        return std::string::npos;
    const std::string head = match[0];
    static const std::regex kQuery(R"(\bAS\b)", std::regex::icase);
    if (std::regex_search(head, kQuery))
        return std::string::npos;
    return start + head.size() - 1;
}

// The unqualified name of the table of the CREATE TABLE or ALTER TABLE statement at start whose
// column list or column begins at stop, as written.
std::string TableNameOf(const std::string& sql, const std::string& code, size_t start,
                        size_t stop) {
    static const std::regex kName(
        R"(^\w+\s+(?:TEMP\s+|TEMPORARY\s+)?TABLE\s+(?:(?:"[^"]*"|\[[^\]]*\]|\w+)\.)?("[^"]*"|\[[^\]]*\]|\w+))",
        std::regex::icase);
    std::smatch match;
    const std::string head = code.substr(start, stop - start);
    if (!std::regex_search(head, match, kName))
        return std::string();
    return sql.substr(start + static_cast<size_t>(match.position(1)),
                      static_cast<size_t>(match.length(1)));
}

// Where the column definition of the ALTER TABLE ... ADD [COLUMN] statement at start begins, or
// npos for another ALTER TABLE.
size_t AddedColumnOf(const std::string& code, size_t start) {
    static const std::regex kHead(
        R"(^ALTER\s+TABLE\s+(?:"[^"]*"|\[[^\]]*\]|[\w.]+)\s+ADD\s+(?:COLUMN\s+)?)",
        std::regex::icase);
    std::smatch match;
    const std::string rest = code.substr(start, 512);
    if (!std::regex_search(rest, match, kHead))
        return std::string::npos;
    return start + static_cast<size_t>(match.length(0));
}

// The value with only the digits of the type: its fraction cut off, or rounded to scale digits
// (half away from zero, as Oracle and SQL Server round), left of the point for a negative
// scale; an integer so rounded stays an exact integer.
std::string KeptDigits(const std::string& value, DigitRule rule, int scale) {
    if (rule == DigitRule::Cut)
        return "CAST(" + value + " AS INTEGER)";
    if (rule == DigitRule::Significant)
        return "CAST(printf('%." + std::to_string(scale) + "g', " + value + ") AS REAL)";
    if (scale >= 0)
        return "round(" + value + ", " + std::to_string(scale) + ")";
    const std::string unit = "1e" + std::to_string(-scale);
    const std::string real = "round(" + value + " / " + unit + ") * " + unit;
    if (-scale > 18)
        return real;
    const std::string whole = "1" + std::string(static_cast<size_t>(-scale), '0');
    const std::string half = "5" + std::string(static_cast<size_t>(-scale - 1), '0');
    return "CASE typeof(" + value + ") WHEN 'integer' THEN (" + value + " + CASE WHEN " + value +
           " < 0 THEN -" + half + " ELSE " + half + " END) / " + whole + " * " + whole + " ELSE " +
           real + " END";
}

// The insert and update triggers of the kind that set the column of a row to the value set where
// the condition when holds of it (NEW).
std::string ColumnTriggers(const char* kind, const std::string& table, const std::string& column,
                           const std::string& when, const std::string& set) {
    const std::string body = " FOR EACH ROW WHEN " + when + " BEGIN UPDATE " + table + " SET " +
                             column + " = " + set + " WHERE rowid = NEW.rowid; END";
    return ";CREATE TRIGGER " + ColumnTriggerName(kind, table, column, "i") + " AFTER INSERT ON " +
           table + body + ";CREATE TRIGGER " + ColumnTriggerName(kind, table, column, "u") +
           " AFTER UPDATE OF " + column + " ON " + table + body;
}

std::string DropColumnTriggers(const char* kind, const std::string& table,
                               const std::string& column) {
    return "DROP TRIGGER IF EXISTS " + ColumnTriggerName(kind, table, column, "i") +
           ";DROP TRIGGER IF EXISTS " + ColumnTriggerName(kind, table, column, "u") + ";";
}

// The statements that give the column trigger name (its creation text sql) the name whose part
// behind vtl_<kind>_ begins with to where its own begins with from (in any case); with event,
// only the event's letter follows from. Nothing for another trigger.
std::string RenamedTrigger(const std::string& name, const std::string& sql, const std::string& from,
                           const std::string& to, bool event) {
    const size_t kind_end = name.find('_', 4);
    if (name.compare(0, 4, "vtl_") != 0 || kind_end == std::string::npos)
        return std::string();
    const size_t rest = kind_end + 1 + from.size();
    if (name.size() != rest + 1 && (event || name.size() <= rest))
        return std::string();
    if (strncasecmp(name.c_str() + kind_end + 1, from.c_str(), from.size()) != 0)
        return std::string();
    const std::string head = "CREATE TRIGGER " + QuotedTriggerName(name);
    if (sql.compare(0, head.size(), head) != 0)
        return std::string();
    const std::string renamed = name.substr(0, kind_end + 1) + to + name.substr(rest);
    return "DROP TRIGGER " + QuotedTriggerName(name) + ";CREATE TRIGGER " +
           QuotedTriggerName(renamed) + sql.substr(head.size());
}

} // namespace

std::string TextFitCheck(const std::string& column, long long length) {
    return " CONSTRAINT " + std::string(kTextCheck) + " CHECK (length(" + column +
           ") <= " + std::to_string(length) + ")";
}

std::string NumberFitCheck(const std::string& column, int precision, int scale) {
    if (scale < 0) {
        // Rounded to tens, hundreds, ...: at most precision digits left of them.
        const std::string unit = "1e" + std::to_string(-scale);
        return " CONSTRAINT " + std::string(kNumberCheck) + " CHECK (CASE WHEN typeof(" + column +
               ") IN ('integer', 'real') THEN abs(round(" + column + " / " + unit + ")) < 1e" +
               std::to_string(precision) + " ELSE 1 END)";
    }
    // Integers compare exactly, the limit as an integer while it is one, and without abs(),
    // which fails on the smallest 8-byte integer.
    const int digits = precision - scale;
    const std::string limit = digits <= 18 ? "1" + std::string(static_cast<size_t>(digits), '0')
                                           : "1e" + std::to_string(digits);
    return " CONSTRAINT " + std::string(kNumberCheck) + " CHECK (CASE typeof(" + column +
           ") WHEN 'integer' THEN " + column + " > -" + limit + " AND " + column + " < " + limit +
           " WHEN 'real' THEN abs(round(" + column + ", " + std::to_string(scale) + ")) < " +
           limit + " ELSE 1 END)" + ExactnessCheck(column, "numeric", scale);
}

std::string ExactnessCheck(const std::string& column, const std::string& type, int scale) {
    // Below 10^(15 - scale) the value at the column's scale has at most 15 significant digits:
    // one comparison. Above, the value passes when its text of 15 significant digits (SQLite's
    // CAST to a text) reads back as the same float.
    const std::string kept =
        type == "bigint" ? column : "round(" + column + ", " + std::to_string(scale) + ")";
    return " CONSTRAINT " + std::string(kCheckPrefix) + type + std::string(kExactSuffix) +
           " CHECK (CASE typeof(" + column + ") WHEN 'real' THEN abs(" + column + ") < 1e" +
           std::to_string(15 - scale) + " OR CAST(CAST(" + kept + " AS TEXT) AS REAL) = " + kept +
           " ELSE 1 END)";
}

std::string FloatFitCheck(const std::string& column) {
    // The largest 8-byte float, which SQLite reads exactly; an infinity is beyond it.
    return " CONSTRAINT " + std::string(kFloatCheck) + " CHECK (CASE typeof(" + column +
           ") WHEN 'real' THEN abs(" + column + ") <= 1.7976931348623157e308 ELSE 1 END)";
}

std::string OracleNumberFitCheck(const std::string& column) {
    return " CONSTRAINT " + std::string(kFloatCheck) + " CHECK (CASE typeof(" + column +
           ") WHEN 'real' THEN abs(" + column + ") < 1e126 ELSE 1 END)";
}

std::string IntegerFitCheck(const std::string& column, const std::string& type) {
    // An integer beyond 8 bytes is a float in SQLite; a float is compared with the limits one
    // past the range, so that its fraction is cut off as the server truncates it.
    std::string bounds;
    if (type == "bigint") {
        bounds = "WHEN 'real' THEN " + column + " >= -9223372036854775808.0 AND " + column +
                 " < 9223372036854775808.0";
    } else {
        const long long low = type == "smallint" ? -32768 : type == "tinyint" ? 0 : -2147483648LL;
        const long long high = type == "smallint" ? 32767 : type == "tinyint" ? 255 : 2147483647LL;
        bounds = "WHEN 'integer' THEN " + column + " BETWEEN " + std::to_string(low) + " AND " +
                 std::to_string(high) + " WHEN 'real' THEN " + column + " > " +
                 std::to_string(low - 1) + " AND " + column + " < " + std::to_string(high + 1);
    }
    return " CONSTRAINT " + std::string(kCheckPrefix) + type + std::string(kIntegerSuffix) +
           " CHECK (CASE typeof(" + column + ") " + bounds + " ELSE 1 END)" +
           (type == "bigint" ? ExactnessCheck(column, type, 0) : std::string());
}

std::string DigitTriggers(const std::string& table, const std::string& column, DigitRule rule,
                          int scale) {
    // Only a float can carry digits the type does not hold, but an integer too where the scale
    // rounds to tens or more; the WHEN keeps the update off every row that has none, so that a
    // write of fitting values costs one comparison per column.
    const std::string types = scale < 0 ? ") IN ('integer', 'real')" : ") = 'real'";
    return ColumnTriggers("digits", table, column,
                          "typeof(NEW." + column + types + " AND NEW." + column + " <> " +
                              KeptDigits("NEW." + column, rule, scale),
                          KeptDigits(column, rule, scale));
}

bool IsColumnTrigger(const std::string& name, const std::string& table, const std::string& column) {
    for (const char* kind : {"digits", "checks", "padding"}) {
        for (const char* event : {"i", "u"}) {
            const std::string quoted = ColumnTriggerName(kind, table, column, event);
            if (strcasecmp(name.c_str(), Unquoted(quoted).c_str()) == 0)
                return true;
        }
    }
    return false;
}

std::string DropDigitTriggers(const std::string& table, const std::string& column) {
    std::string drops;
    for (const char* kind : {"digits", "checks", "padding"})
        drops += DropColumnTriggers(kind, table, column);
    return drops;
}

std::string PaddingTriggers(const std::string& table, const std::string& column, long long length) {
    const std::string size = std::to_string(length);
    return ColumnTriggers("padding", table, column, "length(NEW." + column + ") < " + size,
                          column + " || printf('%*s', " + size + " - length(" + column + "), '')");
}

std::string BitTriggers(const std::string& table, const std::string& column) {
    return ColumnTriggers("digits", table, column,
                          "typeof(NEW." + column + ") IN ('integer', 'real') AND NEW." + column +
                              " NOT IN (0, 1)",
                          "(" + column + " <> 0)");
}

std::string RangeFitCheck(const std::string& column, const std::string& type,
                          const std::string& low, const std::string& high, int scale) {
    const std::string real =
        scale < 0 ? column : "round(" + column + ", " + std::to_string(scale) + ")";
    return " CONSTRAINT " + std::string(kCheckPrefix) + type + std::string(kIntegerSuffix) +
           " CHECK (CASE typeof(" + column + ") WHEN 'integer' THEN " + column + " BETWEEN " + low +
           " AND " + high + " WHEN 'real' THEN " + real + " BETWEEN " + low + " AND " + high +
           " ELSE 1 END)";
}

std::string DateTimeTriggers(const std::string& table, const std::string& column, bool small) {
    // The WHEN keeps the update off every row whose value is kept as written already, so that a
    // write costs one call per column that is not NULL.
    const std::string kind = small ? ", 1)" : ", 0)";
    return ColumnTriggers("digits", table, column,
                          "NEW." + column + " IS NOT NULL AND NEW." + column +
                              " IS NOT vtl_datetime_stored(NEW." + column + kind,
                          "vtl_datetime_stored(" + column + kind);
}

std::string CheckTriggers(const std::string& table, const std::string& column,
                          const std::string& checks) {
    // Each " CONSTRAINT name CHECK (expression)" as a case that fails as SQLite fails the
    // constraint; a NULL passes, as it passes a CHECK.
    constexpr std::string_view kConstraint = " CONSTRAINT ";
    constexpr std::string_view kCheck = " CHECK ";
    std::string cases;
    for (size_t at = checks.find(kConstraint); at != std::string::npos;) {
        const size_t name = at + kConstraint.size();
        const size_t check = checks.find(kCheck, name);
        if (check == std::string::npos)
            break;
        const size_t next = checks.find(kConstraint, check);
        const std::string expression = checks.substr(
            check + kCheck.size(),
            (next == std::string::npos ? checks.size() : next) - check - kCheck.size());
        cases += " WHEN NOT " + expression + " THEN RAISE(ABORT, 'CHECK constraint failed: " +
                 checks.substr(name, check - name) + "')";
        at = next;
    }
    if (cases.empty())
        return std::string();
    const std::string body = " FOR EACH ROW BEGIN SELECT CASE" + cases + " END; END";
    return ";CREATE TRIGGER " + ColumnTriggerName("checks", table, column, "i") +
           " BEFORE INSERT ON " + table + body + ";CREATE TRIGGER " +
           ColumnTriggerName("checks", table, column, "u") + " BEFORE UPDATE OF " + column +
           " ON " + table + body;
}

std::string RenamedTableTrigger(const std::string& name, const std::string& sql,
                                const std::string& from, const std::string& to) {
    return RenamedTrigger(name, sql, from + ".", to + ".", false);
}

std::string RenamedColumnTrigger(const std::string& name, const std::string& sql,
                                 const std::string& table, const std::string& from,
                                 const std::string& to) {
    return RenamedTrigger(name, sql, table + "." + from + "_", table + "." + to + "_", true);
}

std::string DateTimeFitCheck(const std::string& column) {
    return " CHECK (vtl_datetime_fits(" + column + "))";
}

std::string NumberTextCheck(const std::string& column, const std::string& type) {
    return " CONSTRAINT " + std::string(kCheckPrefix) + type + std::string(kNumberSuffix) +
           " CHECK (typeof(" + column + ") <> 'text')";
}

std::string WithFitChecks(const std::string& sql) {
    const std::string code = CodeOnly(sql);
    std::vector<std::pair<size_t, std::string>> inserts;
    static const std::regex kCreate(R"(\bCREATE\b)", std::regex::icase);
    for (auto it = std::sregex_iterator(code.begin(), code.end(), kCreate);
         it != std::sregex_iterator(); ++it) {
        const size_t open = ColumnListOf(code, static_cast<size_t>(it->position()));
        if (open == std::string::npos)
            continue;
        const std::string table = TableNameOf(sql, code, static_cast<size_t>(it->position()), open);
        std::string triggers;
        int depth = 0;
        size_t begin = open + 1;
        size_t i = open;
        for (; i < code.size(); ++i) {
            if (code[i] == '(') {
                ++depth;
            } else if ((code[i] == ',' && depth == 1) || (code[i] == ')' && --depth == 0)) {
                const SchemaColumn column =
                    ParseColumn(sql.substr(begin, i - begin), code.substr(begin, i - begin));
                const std::string check = FitCheckOf(column);
                if (!check.empty())
                    inserts.emplace_back(i, check);
                triggers += DigitTriggersOf(table, column);
                begin = i + 1;
                if (depth == 0)
                    break;
            }
        }
        if (!triggers.empty())
            inserts.emplace_back(StatementEnd(code, std::min(i + 1, code.size())), triggers);
    }
    // A column added to a table gets the checks a column of its CREATE TABLE gets: its
    // definition runs to the statement's end.
    static const std::regex kAlter(R"(\bALTER\b)", std::regex::icase);
    for (auto it = std::sregex_iterator(code.begin(), code.end(), kAlter);
         it != std::sregex_iterator(); ++it) {
        const size_t start = static_cast<size_t>(it->position());
        const size_t begin = AddedColumnOf(code, start);
        if (begin == std::string::npos)
            continue;
        size_t stop = StatementEnd(code, begin);
        // Behind its last word, not in a comment that ends the text.
        while (stop > begin && std::isspace(static_cast<unsigned char>(code[stop - 1])))
            --stop;
        const SchemaColumn column =
            ParseColumn(sql.substr(begin, stop - begin), code.substr(begin, stop - begin));
        const std::string added =
            FitCheckOf(column) + DigitTriggersOf(TableNameOf(sql, code, start, begin), column);
        if (!added.empty())
            inserts.emplace_back(stop, added);
    }
    std::sort(inserts.begin(), inserts.end());
    std::string out = sql;
    for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
        out.insert(it->first, it->second);
    return out;
}

FitFailure FitFailureOf(std::string_view message) {
    const size_t colon = message.find(": ");
    const std::string_view name =
        colon == std::string_view::npos ? std::string_view() : message.substr(colon + 2);
    if (name == kTextCheck)
        return FitFailure::Text;
    if (name == kNumberCheck)
        return FitFailure::Number;
    if (name == kFloatCheck)
        return FitFailure::Float;
    if (!name.starts_with(kCheckPrefix))
        return FitFailure::None;
    if (name.ends_with(kNumberSuffix))
        return FitFailure::NotANumber;
    if (name.ends_with(kExactSuffix))
        return FitFailure::Inexact;
    if (name.ends_with(kIntegerSuffix))
        return FitFailure::Integer;
    return FitFailure::None;
}

std::string FitFailureType(std::string_view message) {
    const size_t colon = message.find(": ");
    if (colon == std::string_view::npos)
        return std::string();
    std::string_view name = message.substr(colon + 2);
    if (!name.starts_with(kCheckPrefix))
        return std::string();
    name.remove_prefix(kCheckPrefix.size());
    const size_t end = name.rfind('_');
    return std::string(name.substr(0, end == std::string_view::npos ? 0 : end));
}

} // namespace platform::dbserver
