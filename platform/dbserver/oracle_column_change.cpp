#include "platform/dbserver/oracle_column_change.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/sql_tokenizer.h"
#include "platform/dbserver/statement_items.h"

#include <limits>

namespace platform::dbserver {

namespace {

// The family within which Oracle changes a non-empty column's type.
std::string FamilyOf(const std::string& name) {
    if (IsOneOf(name, {"CHAR", "NCHAR", "VARCHAR2", "VARCHAR", "NVARCHAR2"}))
        return "character";
    if (IsOneOf(name, {"NUMBER", "NUMERIC", "DECIMAL", "INTEGER", "INT", "SMALLINT", "FLOAT",
                       "REAL", "DOUBLE"}))
        return "number";
    return UpperCase1252(name);
}

constexpr long long kUnbounded = std::numeric_limits<long long>::max();

// The precision and scale of a number type; unbounded for a float or a NUMBER without them.
void PrecisionOf(const OracleColumnType& type, long long& precision, long long& scale) {
    precision = scale = kUnbounded;
    if (IsOneOf(type.name, {"INTEGER", "INT", "SMALLINT"})) {
        precision = 38;
        scale = 0;
    } else if (IsOneOf(type.name, {"NUMBER", "NUMERIC", "DECIMAL"}) && !type.sizes.empty()) {
        precision = type.sizes[0];
        scale = type.sizes.size() > 1 ? type.sizes[1] : 0;
    }
}

} // namespace

OracleColumnType OracleTypeOf(const std::string& definition) {
    OracleColumnType type;
    std::vector<Token> tokens = Tokenize(definition);
    std::erase_if(tokens, [](const Token& token) {
        return token.kind == TokenKind::Space || token.kind == TokenKind::Comment;
    });
    if (tokens.size() < 2 || tokens[1].kind != TokenKind::Word)
        return type;
    type.name = std::string(tokens[1].text);
    if (tokens.size() > 2 && tokens[2].Is("(")) {
        for (size_t k = 3; k < tokens.size() && !tokens[k].Is(")"); ++k) {
            const bool negative = tokens[k].Is("-") && k + 1 < tokens.size();
            const Token& digits = negative ? tokens[++k] : tokens[k];
            if (digits.kind == TokenKind::Number &&
                digits.text.find_first_not_of("0123456789") == std::string_view::npos &&
                digits.text.size() <= 9) {
                const long long size = std::stoll(std::string(digits.text));
                type.sizes.push_back(negative ? -size : size);
            }
        }
    }
    return type;
}

std::string OracleModifyChecks(const std::string& table, const std::string& column,
                               const OracleColumnType& old_type, const OracleColumnType& new_type,
                               bool not_null, const std::string& owner) {
    const std::string refused = "SELECT vtl_modify_refused(";
    const std::string tail = ", " + StringLiteral(owner) + ") FROM " + table + " WHERE ";
    std::string checks;
    if (!new_type.name.empty()) {
        const std::string family = FamilyOf(new_type.name);
        if (family != FamilyOf(old_type.name)) {
            checks += ";" + refused + "1439" + tail + column + " IS NOT NULL LIMIT 1";
        } else if (family == "number") {
            long long old_precision = 0, old_scale = 0, precision = 0, scale = 0;
            PrecisionOf(old_type, old_precision, old_scale);
            PrecisionOf(new_type, precision, scale);
            if (precision < old_precision || scale < old_scale)
                checks += ";" + refused + "1440" + tail + column + " IS NOT NULL LIMIT 1";
        } else if (family == "character") {
            const long long length = new_type.sizes.empty() ? 1 : new_type.sizes[0];
            checks += ";" + refused + "1441" + tail + "length(" + column + ") > " +
                      std::to_string(length) + " LIMIT 1";
        }
    }
    if (not_null)
        checks += ";" + refused + "2296" + tail + column + " IS NULL LIMIT 1";
    return checks;
}

std::string OracleModifyRefusal(long long number, const std::string& owner) {
    switch (number) {
    case 1439:
        return "ORA-01439: column to be modified must be empty to change datatype";
    case 1440:
        return "ORA-01440: column to be modified must be empty to decrease precision or scale";
    case 1441:
        return "ORA-01441: cannot decrease column length because some value is too big";
    default: {
        // The owner as Oracle names an unquoted user: in capitals.
        return "ORA-02296: cannot enable (" + UpperCase1252(owner) + ".) - null values found";
    }
    }
}

} // namespace platform::dbserver
