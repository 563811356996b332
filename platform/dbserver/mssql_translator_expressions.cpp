// The MS SQL translator's expressions: operator chains and terms typed as far as the statement
// shows them, and the functions SQLite lacks or reads otherwise.
#include "platform/dbserver/mssql_translator_internal.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/checked_math.h"
#include "platform/dbserver/column_fit.h"
#include "platform/dbserver/column_type_limits.h"
#include "platform/dbserver/comparison_types.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/expression_types.h"
#include "platform/dbserver/key_columns.h"
#include "platform/dbserver/or_chains.h"
#include "platform/dbserver/server_datetime.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/single_row.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/statement_items.h"
#include "platform/dbserver/statement_limits.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::dbserver::mssql_translation {

// Reads one expression of terms joined by +, -, &, | and ^ and returns the index behind it.
// Callers compare that index with the end of their range to learn whether the whole range was one
// expression.
size_t Translator::Chain(size_t i, size_t end, Operand& result) const {
    i = Term(i, end, result);
    if (!IsChainOperator(i, end))
        return i; // a term alone, as it is
    std::vector<Operand> terms;
    terms.push_back(std::move(result));
    std::vector<size_t> operators;
    // operators[k] stands between terms[k] and terms[k + 1], so there is one term more than
    // operators; Combine and IntLiteralSumFits index by this.
    while (IsChainOperator(i, end)) {
        operators.push_back(i);
        terms.emplace_back();
        i = Term(i + 1, end, terms.back());
    }
    result = Combine(std::move(terms), operators);
    return i;
}

// Adds up the literals from the left and checks the range after each step rather than at the end:
// 2147483647 + 1 - 1 is false at its first step although the total would fit. A term that is no
// int literal, or an operator other than + and -, also gives false.
bool Translator::IntLiteralSumFits(const std::vector<Operand>& terms,
                                   const std::vector<size_t>& operators) const {
    std::optional<long long> sum = IntLiteralValue(terms[0]);
    for (size_t k = 0; sum && k < operators.size(); ++k) {
        const std::optional<long long> term = IntLiteralValue(terms[k + 1]);
        if (!term || !(At(operators[k]).Is("+") || At(operators[k]).Is("-")))
            return false;
        sum = *sum + (At(operators[k]).Is("+") ? *term : -*term);
        if (!FitsInt(*sum))
            return false;
    }
    return sum.has_value();
}

// A sign with no operand behind it ends the chain before it instead of being read as a part of it.
bool Translator::IsChainOperator(size_t i, size_t end) const {
    return i < end && At(i).kind == TokenKind::Symbol &&
           (At(i).Is("+") || At(i).Is("-") || At(i).Is("&") || At(i).Is("|") || At(i).Is("^")) &&
           StartsOperand(i + 1, end);
}

// Writes a chain in one of two ways. Purely bitwise chains and sums of plain numbers keep their
// text, with range checks wrapped around them; the others are folded by Apply, pair by pair from
// the left, because the meaning of each operator depends on the type reached so far.
Operand Translator::Combine(std::vector<Operand> terms,
                            const std::vector<size_t>& operators) const {
    const auto bitwise = [this](size_t op) {
        return At(op).Is("&") || At(op).Is("|") || At(op).Is("^");
    };
    const bool only_bitwise = std::all_of(operators.begin(), operators.end(), bitwise);
    const bool only_numbers = std::none_of(operators.begin(), operators.end(), bitwise) &&
                              std::all_of(terms.begin(), terms.end(), [](const Operand& t) {
                                  return t.type == Type::Number && !t.decimal;
                              });
    const bool ints = !only_bitwise && std::all_of(terms.begin(), terms.end(),
                                                   [](const Operand& t) { return t.int_typed; });
    // At least one bigint among ints makes the whole sum a bigint; a chain of ints alone stays an
    // int and gets the narrower check.
    const bool bigints =
        !only_bitwise &&
        std::all_of(terms.begin(), terms.end(),
                    [](const Operand& t) { return t.int_typed || t.bigint_typed; }) &&
        std::any_of(terms.begin(), terms.end(), [](const Operand& t) { return t.bigint_typed; });
    // One operator marked for decimal arithmetic is enough to send the whole chain through Apply.
    const bool decimal =
        std::any_of(operators.begin(), operators.end(), [this](size_t op) { return Decimal(op); });
    if (only_bitwise || (only_numbers && !decimal)) {
        // SQLite reads these as the server does: the text stays as it was written.
        // A sum of ints is an int on the server, which fails beyond its range at each step from
        // the left (2147483647 + 1 - 1 fails), also one of literals alone; a sum of literals
        // that stays within the range needs no check.
        // So is a sum with a bigint, beyond the bigint range.
        const bool checked = (ints && !IntLiteralSumFits(terms, operators)) || bigints;
        // A sum with a float is a float, which fails beyond the float range.
        Operand chain = std::move(terms[0]);
        bool floats = chain.float_typed && !only_bitwise;
        for (size_t k = 0; k < operators.size(); ++k) {
            // The text built so far becomes the left argument of the call, which keeps the order
            // from left to right: a & b ^ c takes the exclusive or of a & b and c.
            if (At(operators[k]).Is("^")) {
                // The engine has no exclusive or: a call of the module's own.
                chain.body = ExclusiveOr(chain, terms[k + 1]);
                continue;
            }
            chain.body += Lead(operators[k]);
            chain.body += At(operators[k]).text;
            chain.body += terms[k + 1].lead;
            chain.body += terms[k + 1].body;
            floats = floats || (terms[k + 1].float_typed && !only_bitwise);
            // The wrapping happens inside the loop so that each partial sum is checked: a + b - c
            // becomes a check around the checked a + b, minus c. One check around the whole would
            // miss a partial sum that leaves the range and comes back.
            if (checked)
                chain.body = bigints ? BigintChecked(chain.body) : IntChecked(chain.body);
            else if (floats)
                chain.body = FloatChecked(chain.body);
        }
        chain.type = Type::Number;
        // Text inside a check is a call and needs no parentheses as an operand; a bare chain does.
        chain.composite = !checked && !floats;
        chain.float_typed = floats;
        chain.int_typed = ints;
        chain.bigint_typed = bigints;
        return chain;
    }
    Operand chain = std::move(terms[0]);
    // The server gives + and & the same precedence, while SQLite binds + tighter. 5 & 3 + 1 is (5
    // & 3) + 1 = 2 on the server but 5 & 4 = 4 in SQLite, so a mixed chain is folded with explicit
    // parentheses.
    for (size_t k = 0; k < operators.size(); ++k)
        chain = Apply(chain, At(operators[k]), terms[k + 1], Decimal(operators[k]));
    return chain;
}

// Without type information no operator counts as decimal arithmetic, and the chain is written by
// what its literals show.
bool Translator::Decimal(size_t op) const {
    return m_types && m_typing.ConversionOf(op, op + 1) == kDecimalArithmetic;
}

// Joins two operands by the first rule that fits: bitwise, text, datetime, plain numbers, and last
// a call for types that the statement does not settle. The order matters, since a + between texts
// must be caught before the arithmetic. The result takes the left operand's lead, as it begins
// where that one did.
Operand Translator::Apply(const Operand& a, const Token& op, const Operand& b, bool decimal) {
    Operand r;
    r.lead = a.lead;
    // NULL goes with text, so 'a' + NULL becomes a concatenation, which is NULL in SQLite too.
    const auto texts = [](Type x, Type y) {
        return (x == Type::Text || x == Type::Null) && (y == Type::Text || y == Type::Null);
    };
    const auto call = [&](const char* function, const Operand& x, const Operand& y,
                          const char* extra, Type type) {
        r.body = std::string(function) + "(" + x.body + ", " + y.body + extra + ")";
        r.type = type;
    };
    if (op.Is("^")) {
        r.body = ExclusiveOr(a, b);
        r.type = Type::Number;
    } else if (op.Is("&") || op.Is("|")) {
        // The result is parenthesized at once, because SQLite would otherwise let a following + or
        // - bind to the right operand first.
        r.body = "(" + Parenthesized(a) + " " + std::string(op.text) + " " + Parenthesized(b) + ")";
        r.type = Type::Number;
    } else if (op.Is("+") && texts(a.type, b.type)) {
        // A left side that is already a concatenation is extended without new parentheses: 'a' +
        // 'b' + 'c' gives 'a' || 'b' || 'c'.
        r.body = (a.concatenation ? a.body : Parenthesized(a)) + " || " + Parenthesized(b);
        r.type = Type::Text;
        r.composite = r.concatenation = true;
    } else if (a.type == Type::Datetime) {
        // The last argument is the sign of the change: d + 1 becomes vtl_date_add(d, 1, 1) and d -
        // 1 becomes vtl_date_add(d, 1, -1).
        call("vtl_date_add", a, b, op.Is("+") ? ", 1" : ", -1", Type::Datetime);
    } else if (op.Is("+") && b.type == Type::Datetime) {
        // 1 + d is turned round so that the datetime is the first argument here too. There is no
        // such case for minus.
        call("vtl_date_add", b, a, ", 1", Type::Datetime);
    } else if (a.type == Type::Number && b.type == Type::Number && !a.decimal && !b.decimal &&
               !decimal) {
        // A decimal literal goes to vtl_add, exact beside an integer beyond a float's digits.
        r.body = Parenthesized(a) + " " + std::string(op.text) + " " + Parenthesized(b);
        r.type = Type::Number;
        r.composite = true;
        // The flags pass on to the next step of the chain: an int sum plus a bigint is then
        // checked as a bigint.
        r.int_typed = a.int_typed && b.int_typed;
        r.bigint_typed = Bigint(a, b);
        if (r.int_typed || r.bigint_typed) {
            r.body = r.bigint_typed ? BigintChecked(r.body) : IntChecked(r.body);
            r.composite = false;
        }
    } else {
        // The types are not known well enough here, so the operation is left to a function that
        // sees the values. The extra 1 is passed for decimal arithmetic, where the result is also
        // known to be a number.
        call(op.Is("+") ? "vtl_add" : "vtl_subtract", a, b, decimal ? ", 1" : "",
             decimal ? Type::Number : Type::Unknown);
    }
    // A sum with a float is a float, which fails beyond the float range.
    r.float_typed = !op.Is("&") && !op.Is("|") && !op.Is("^") && (a.float_typed || b.float_typed);
    if (r.float_typed) {
        r.body = FloatChecked(r.body);
        r.composite = r.concatenation = false;
    }
    return r;
}

// Makes the result so far the first argument of a function, with second, already complete with its
// spacing, as the rest. What was known of a literal no longer holds for the call's value, so those
// flags are cleared. bigint_typed is cleared too; a caller that needs it has to set it afterwards.
void Translator::WrapInCall(const char* function, const Operand& right, const std::string& second,
                            bool ints, Operand& result) {
    result.body = std::string(function) + "(" + result.body + "," + second + ")";
    result.type =
        result.type == Type::Number && right.type == Type::Number ? Type::Number : Type::Unknown;
    result.composite = false;
    result.concatenation = false;
    result.integer = result.decimal = result.small = false;
    result.int_typed = ints;
    result.bigint_typed = false;
}

// Reads operands joined by *, / and % from the left. Each step either extends the text for
// SQLite's own operator or wraps it in a call where SQLite's result would differ from the
// server's: a zero divisor, a fraction in %, or digits beyond a float's.
size_t Translator::Term(size_t i, size_t end, Operand& result) const {
    i = Unary(i, end, result);
    // A product or quotient with a float is a float, which fails beyond the float range: each
    // step's result is checked before the next.
    bool float_step = false;
    // The check is put off to the start of the next step and the end of the loop, so that the
    // branches that leave early with continue are covered as well.
    const auto check_float = [&result, &float_step] {
        if (!float_step)
            return;
        result.body = FloatChecked(result.body);
        result.composite = result.concatenation = false;
        result.float_typed = true;
        float_step = false;
    };
    while (i < end && At(i).kind == TokenKind::Symbol &&
           (At(i).Is("*") || At(i).Is("/") || At(i).Is("%")) && StartsOperand(i + 1, end)) {
        check_float();
        Operand right;
        const size_t op = i;
        i = Unary(i + 1, end, right);
        // Taken before the branches below, which change the result's flags.
        float_step = result.float_typed || right.float_typed;
        // A product or quotient of ints is an int on the server, which fails beyond its range.
        const bool ints = result.int_typed && right.int_typed;
        const bool bigints = Bigint(result, right);
        // A product of literals that stays within the range needs no check.
        const std::optional<long long> left_literal = IntLiteralValue(result);
        const std::optional<long long> right_literal = IntLiteralValue(right);
        // 60 * 60 is 3600 and is written bare; 100000 * 100000 is 10000000000, beyond an int, and
        // keeps its check so that it fails as on the server.
        const bool product_fits = left_literal.has_value() && right_literal.has_value() &&
                                  FitsInt(left_literal.value() * right_literal.value());
        if (At(op).Is("*") && Decimal(op)) {
            // Exact types multiply in decimal, as the server reckons them.
            WrapInCall("vtl_multiply", right,
                       Lead(op) + std::string(right.lead) + right.body + ", 1", false, result);
            continue;
        }
        // a * b of two columns becomes a call, while a * 2 keeps SQLite's operator because 2 is
        // small.
        if (At(op).Is("*") && !result.small && !right.small) {
            // A product is exact on the server where an integer beyond a float's digits
            // meets a decimal; a small integer literal keeps SQLite's product exact.
            WrapInCall("vtl_multiply", right, Lead(op) + std::string(right.lead) + right.body, ints,
                       result);
            // The check goes around the finished call, so it sees the product and not a factor.
            if (ints)
                result.body = IntChecked(result.body);
            result.bigint_typed = bigints; // whose product fails beyond the bigint range
            continue;
        }
        if (At(op).Is("/") &&
            (result.exact || right.exact ||
             (m_types && m_typing.ConversionOf(op, op + 1) == kFractionQuotient))) {
            // A decimal the engine holds as an integer divides with its fraction, and so does
            // any quotient of a float, decimal or money term.
            const bool checked = !(i == op + 2 && At(op + 1).kind == TokenKind::Number &&
                                   IsNonZeroNumberLiteral(At(op + 1).text));
            result.body = "vtl_divide(" + result.body + "," + Lead(op) + std::string(right.lead) +
                          (checked ? "vtl_divisor(" + right.body + ")" : right.body) + ", 1)";
            result.type = Type::Number;
            result.composite = result.concatenation = false;
            result.integer = result.decimal = result.small = false;
            result.int_typed = result.bigint_typed = false;
            // The quotient stays exact, so in price / 4 / 3 the second division keeps its fraction
            // as well.
            result.exact = true;
            continue;
        }
        // Has to be worked out before the next line clears the flags it reads.
        const bool exact_division =
            result.decimal || right.decimal || (!result.small && !right.small);
        result.decimal = result.small = false;
        // n % 7 with an integer n may keep SQLite's operator, which turns both sides into
        // integers. That loses nothing here, and the literal cannot be zero.
        const bool integers = result.integer && right.integer && i == op + 2 &&
                              IsNonZeroNumberLiteral(At(op + 1).text);
        if (At(op).Is("%") && !integers) {
            // The server keeps a divisor's fraction (7 % 1.5 is 1.0) and fails at zero.
            WrapInCall("vtl_mod", right, Lead(op) + std::string(right.lead) + right.body, ints,
                       result);
            continue;
        }
        // SQLite divides by zero to NULL; the server fails the statement.
        const bool checked =
            !At(op).Is("*") && !(i == op + 2 && At(op + 1).kind == TokenKind::Number &&
                                 IsNonZeroNumberLiteral(At(op + 1).text));
        // Two columns, or a decimal literal on either side, go to the call; n / 2 falls through to
        // SQLite's own division because 2 is small.
        if (At(op).Is("/") && exact_division) {
            // Exact where an integer beyond a float's digits meets a decimal; a small integer
            // literal keeps SQLite's quotient as the server's.
            WrapInCall("vtl_divide", right,
                       Lead(op) + std::string(right.lead) +
                           (checked ? "vtl_divisor(" + right.body + ")" : right.body),
                       ints, result);
            continue;
        }
        // What is left is plain enough for SQLite's operator: the operator and the right side are
        // appended with their original spacing, and only the divisor may need a wrapper. n / 0
        // becomes n / vtl_divisor(0).
        result.body += Lead(op);
        result.body += At(op).text;
        result.body += right.lead;
        if (checked)
            result.body += "vtl_divisor(";
        result.body += right.body;
        if (checked)
            result.body += ')';
        result.type = result.type == Type::Number && right.type == Type::Number ? Type::Number
                                                                                : Type::Unknown;
        result.composite = true;
        result.concatenation = false;
        result.integer = false;
        // A product of ints is an int on the server, which fails beyond its range.
        result.int_typed = ints;
        result.bigint_typed = bigints;
        // The check encloses the text built so far, so in a longer product each step is checked
        // before the next factor is applied.
        if (ints && At(op).Is("*") && !product_fits) {
            result.body = IntChecked(result.body);
            result.composite = false;
        } else if (bigints && At(op).Is("*")) {
            result.body = BigintChecked(result.body);
            result.composite = false;
        }
    }
    // The last step has no following one to trigger its check.
    check_float();
    return i;
}

// Reads signs and ~ in front of an operand by calling itself, so - - 5 nests. The inner operand's
// lead goes into the body, which keeps the blank between two minus signs; joined together they
// would start a comment in SQL.
size_t Translator::Unary(size_t i, size_t end, Operand& result) const {
    const Token& token = At(i);
    if (token.kind == TokenKind::Symbol && !token.Is("(")) {
        Operand inner;
        const size_t next = Unary(i + 1, end, inner);
        result.lead = Lead(i);
        result.body = token.text;
        result.body += inner.lead;
        result.body += inner.body;
        // ~ gives a number whatever it stands before. A sign keeps the operand's int, bigint or
        // float type, while ~ drops these flags.
        result.type = token.Is("~") || inner.type == Type::Number ? Type::Number : Type::Unknown;
        result.composite = inner.composite;
        result.int_typed = inner.int_typed && (token.Is("-") || token.Is("+"));
        result.bigint_typed = inner.bigint_typed && (token.Is("-") || token.Is("+"));
        result.float_typed = inner.float_typed && (token.Is("-") || token.Is("+"));
        result.decimal = inner.decimal && !token.Is("~");
        result.small = inner.small && !token.Is("~");
        return next;
    }
    // Primary sets next to the index behind the operand, and the conversion needs that range, so
    // the order of the two calls is fixed.
    size_t next = i;
    result = Primary(i, end, next);
    ConvertCompared(i, next, result); // a term of arithmetic beside a number
    return next;
}

// Translates one operand without signs and records what the statement shows of its type; the
// operators around it are chosen by those flags. A flag left unset means "not known", and leads to
// the calls that decide by the value. next receives the index behind the operand.
Operand Translator::Primary(size_t i, size_t end, size_t& next) const {
    const Item& item = ItemAt(i);
    const Token& token = item.token;
    Operand result;
    result.lead = item.lead;
    next = i + 1;
    switch (token.kind) {
    case TokenKind::Number:
        if (token.text.size() > 1 && (token.text[1] == 'x' || token.text[1] == 'X')) {
            // 0x...: the server's binary value of those bytes, a digit short padded before.
            const std::string_view digits = token.text.substr(2);
            // Two hexadecimal digits make a byte in SQLite's X'...' form, so 0xABC is written
            // X'0ABC'.
            result.body =
                std::string("X'") + (digits.size() % 2 ? "0" : "") + std::string(digits) + "'";
            return result;
        }
        result.body = token.text;
        result.type = Type::Number;
        // The flags by example: 12 is integer, int and small; 1.50 is decimal; 1e3 is float. A
        // number with both a point and an exponent is a float and not a decimal.
        result.integer = token.text.find_first_not_of("0123456789") == std::string_view::npos;
        result.int_typed = result.integer && IsIntLiteral(token.text);
        result.decimal = token.text.find('.') != std::string_view::npos &&
                         token.text.find_first_of("eE") == std::string_view::npos;
        // Integers of up to 15 digits are held exactly by a double, so arithmetic with such a
        // literal can be left to SQLite.
        result.small = result.integer && token.text.size() <= 15;
        result.float_typed = token.text.find_first_of("eE") != std::string_view::npos;
        return result;
    case TokenKind::String:
    case TokenKind::NationalString: {
        // The N before a national string is dropped; SQLite's texts are Unicode without it.
        const std::string_view literal =
            token.kind == TokenKind::String ? token.text : token.text.substr(1);
        result.type = Type::Text;
        // An entry for this literal holds the remaining arguments of the call. It is appended
        // directly behind the literal and so has to bring its own comma.
        const std::string& typed = m_typed_literals[i];
        if (typed.empty()) {
            result.body = literal;
            return result;
        }
        constexpr std::string_view kFunction = "vtl_typed_literal(";
        // Reserved in one go for the four pieces, the closing parenthesis being the one added at
        // the end.
        result.body.reserve(kFunction.size() + literal.size() + typed.size() + 1);
        result.body = kFunction;
        result.body += literal;
        result.body += typed;
        result.body += ')';
        return result;
    }
    case TokenKind::SystemVariable:
        if (SameName(token.text, "@@IDENTITY")) {
            result.body = "vtl_last_identity()";
            result.type = Type::Number;
            return result;
        }
        // @@SPID is the one system variable left that has a counterpart; other names are refused.
        if (!SameName(token.text, "@@SPID"))
            Refuse(std::string(token.text));
        result.body = "spid()";
        result.type = Type::Number;
        return result;
    case TokenKind::Marker:
    case TokenKind::Variable:
        // A parameter's type is not visible in the statement, so none is recorded.
        result.body = token.text;
        return result;
    default:
        break;
    }
    if (token.Is("(")) {
        next = item.match + 1;
        Operand inner;
        result.body = '(';
        // Chain must end exactly at the closing parenthesis. For a list such as (1, 2) it stops at
        // the comma; the partial result is then dropped and the branch at the end translates the
        // whole range.
        if (!IsWord(i + 1, item.match, "SELECT") && StartsOperand(i + 1, item.match) &&
            Chain(i + 1, item.match, inner) == item.match) {
            ConvertCompared(i + 1, item.match, inner); // the one value of an IN list
            result.body += inner.lead;
            result.body += inner.body;
            // The type passes through the parentheses, so (a + b) * c is still checked as an int
            // product.
            result.type = inner.type;
            result.int_typed = inner.int_typed;
            result.bigint_typed = inner.bigint_typed;
            result.float_typed = inner.float_typed;
            result.exact = inner.exact;
        } else if (IsWord(i + 1, item.match, "SELECT") &&
                   StandsForOneValue(*this, i, [this](size_t k) { return Keyword(k); })) {
            result.body += SingleRowQuery(Range(i + 1, item.match));
            // Lets (SELECT price FROM t) / 2 divide with its fraction, as the column itself would.
            result.exact = SelectsExact(i + 1, item.match);
        } else {
            AppendRange(i + 1, item.match, result.body);
            result.exact = IsWord(i + 1, item.match, "SELECT") && SelectsExact(i + 1, item.match);
        }
        result.body += Lead(item.match);
        result.body += ')';
        return result;
    }
    if (token.Is("NULL")) {
        result.body = token.text;
        result.type = Type::Null;
        return result;
    }
    // The parts between CASE and END are translated as a range of their own. The type is left
    // open, since the branches are not compared.
    if (token.Is("CASE")) {
        const size_t k = CaseEnd(i, end);
        if (k >= end)
            throw ServerError(ErrorKind::Syntax, "Incorrect syntax near 'CASE'.", 102);
        result.body = token.text;
        AppendRange(i + 1, k, result.body);
        result.body += Lead(k);
        result.body += At(k).text;
        next = k + 1;
        return result;
    }
    if (token.Is("CURRENT_TIMESTAMP")) {
        result.body = "getdate()";
        result.type = Type::Datetime;
        return result;
    }
    // Only a plain word can start a function call here; a bracketed or quoted name before a
    // parenthesis is read as a name.
    if (token.kind == TokenKind::Word && IsSymbol(i + 1, end, "("))
        return FunctionCall(i, next);
    size_t last = i;
    // A name without a dot behind it is one part, as it stands.
    result.body =
        IsSymbol(i + 1, end, ".") ? ChainOutput(NameChain(i, end, last)) : NameText(token);
    result.column = true;
    next = last + 1;
    // The kind is looked up by the index of the name's first token, also for a qualified name such
    // as t.price. Without type information a column stays untyped.
    if (m_types && m_column_kinds[i] == ColumnKind::Int) {
        result.type = Type::Number;
        result.integer = result.int_typed = true;
    } else if (m_types && m_column_kinds[i] == ColumnKind::Exact) {
        result.type = Type::Number;
        result.exact = true;
    } else if (m_types && m_column_kinds[i] == ColumnKind::Float) {
        result.type = Type::Number;
        result.float_typed = true;
    }
    if (IsSymbol(next, end, ".") && IsSymbol(next + 1, end, "*")) { // t.*
        result.body += ".*";
        next += 2;
    }
    return result;
}

// Joins the tokens without the blanks between them, so "decimal ( 10 , 2 )" becomes
// "decimal(10,2)" and the functions that receive a type as a text see one spelling.
std::string Translator::TypeText(size_t begin, size_t end) const {
    std::string text;
    for (size_t i = begin; i < end; ++i)
        text += At(i).text;
    return text;
}

// Translates a call. Functions that need their arguments rearranged, checked or typed return from
// their own branch; the rest reach the general form near the end, where the name may be replaced
// and the arguments are translated in place.
Operand Translator::FunctionCall(size_t i, size_t& next) const {
    const Token& name = At(i);
    const std::string_view function_name = name.text;
    const size_t open = i + 1;
    const size_t close = Match(open);
    next = close + 1;
    Operand result;
    result.lead = Lead(i);
    // Keeps whatever stood before the closing parenthesis. Branches that end in a call append
    // this, while those that end in CASE ... END add just the lead.
    const std::string close_text = Lead(close) + ")";
    const auto arg = [&](const std::pair<size_t, size_t>& range) {
        return Range(range.first, range.second);
    };
    // The server types COALESCE by an argument that is no NULL constant, and refuses one without.
    if (SameName(function_name, "COALESCE")) {
        // This is a check and nothing more: a COALESCE that passes goes on to the general form.
        bool typed = false;
        for (const auto& [first, last] : Split(open + 1, close))
            typed = typed || last != first + 1 || !At(first).Is("NULL");
        if (!typed)
            throw ServerError(ErrorKind::Syntax,
                              "At least one of the arguments to COALESCE must be an expression "
                              "that is not the NULL constant.",
                              4127);
    }
    if (SameName(function_name, "CAST")) {
        // Skip steps over nested parts, so the AS of a CAST inside the argument is not taken for
        // this one.
        size_t as = open + 1;
        while (as < close && !IsWord(as, close, "AS"))
            as = Skip(as);
        if (as >= close || as + 1 >= close)
            Refuse("CAST without AS and a data type");
        // One token is enough to classify the type. Its length or precision is read separately
        // from the full text where it matters.
        const std::string type = TypeText(as + 1, as + 2);
        result.type = TypeOfTypeName(type);
        result.integer = IsIntegerTypeName(type);
        result.int_typed = IsIntTypeName(type);
        result.bigint_typed = SameName(type, "bigint");
        result.float_typed = IsOneOf(type, {"float", "real"});
        if (SameName(type, "datetime"))
            result.body = "vtl_datetime(" + Range(open + 1, as) + close_text;
        else if (SameName(type, "smalldatetime"))
            result.body = "vtl_convert('smalldatetime'," + Range(open + 1, as) + close_text;
        else if (IsCharacterType(LowerCase1252(type)) &&
                 DecimalLiteralText(open + 1, as, TypeText(as + 1, close)))
            // A decimal literal keeps the digits it was written with, as the server's numeric
            // does: 1.50 as '1.50'.
            result.body =
                "vtl_convert(" + StringLiteral(TypeText(as + 1, close)) + "," +
                StringLiteral(*DecimalLiteralText(open + 1, as, TypeText(as + 1, close))) +
                close_text;
        else if (IsOneOf(type, {"int", "integer", "bigint", "smallint", "tinyint", "decimal",
                                "numeric", "float", "real", "char", "varchar", "nchar", "nvarchar",
                                "money", "smallmoney", "bit"}))
            // Converted as the server converts, not as SQLite reads a number's beginning or
            // keeps a text longer than the type.
            result.body = "vtl_convert(" + StringLiteral(TypeText(as + 1, close)) + "," +
                          Range(open + 1, as) + close_text;
        else
            result.body = std::string(name.text) + Lead(open) + "(" + Range(open + 1, as) +
                          Lead(as) + std::string(At(as).text) + Range(as + 1, close) + close_text;
        return result;
    }
    if (SameName(function_name, "CONVERT")) {
        // The optional third argument is the style, which is handed on behind the value.
        const auto args = Split(open + 1, close);
        if (args.size() < 2 || args.size() > 3 || At(args[0].first).kind != TokenKind::Word)
            Refuse("CONVERT without a data type");
        // The whole type goes to vtl_convert, length included, while the flags below are set from
        // its first token, since "varchar(10)" would match no type name.
        const std::string type = TypeText(args[0].first, args[0].second);
        result.type = TypeOfTypeName(TypeText(args[0].first, args[0].first + 1));
        result.integer = IsIntegerTypeName(TypeText(args[0].first, args[0].first + 1));
        result.int_typed = IsIntTypeName(TypeText(args[0].first, args[0].first + 1));
        result.bigint_typed = SameName(TypeText(args[0].first, args[0].first + 1), "bigint");
        result.float_typed = IsOneOf(TypeText(args[0].first, args[0].first + 1), {"float", "real"});
        // Only for a character type: CONVERT(varchar(10), 1.50) passes the text '1.50', because a
        // number would lose its last zero.
        const std::optional<std::string> decimal =
            result.type == Type::Text ? DecimalLiteralText(args[1].first, args[1].second, type)
                                      : std::nullopt;
        result.body = "vtl_convert(" + StringLiteral(type) + "," +
                      (decimal ? StringLiteral(*decimal) : arg(args[1])) +
                      (args.size() == 3 ? "," + arg(args[2]) : std::string()) + close_text;
        return result;
    }
    if (SameName(function_name, "CHAR")) {
        result.type = Type::Text;
        // A literal code is resolved here, so CHAR(65) becomes 'A' and CHAR(300) becomes NULL. At
        // most five digits keep std::stoi from overflowing; other arguments are left to vtl_char.
        if (close == open + 2 && At(open + 1).kind == TokenKind::Number &&
            At(open + 1).text.find_first_not_of("0123456789") == std::string_view::npos &&
            At(open + 1).text.size() <= 5) {
            const int code = std::stoi(std::string(At(open + 1).text));
            if (code > 255) {
                result.body = "NULL";
                result.type = Type::Null;
                return result;
            }
            // A NUL cannot stand in a statement text; the function makes it.
            if (code > 0) {
                // The code is a byte of the ANSI code page, so codes above 127 have to be
                // converted before they can stand in a UTF-8 statement.
                result.body = StringLiteral(
                    platform::com::AnsiToUtf8(std::string(1, static_cast<char>(code))));
                return result;
            }
        }
        result.body = "vtl_char(" + Range(open + 1, close) + close_text;
        return result;
    }
    const bool add = SameName(function_name, "DATEADD");
    if (add || SameName(function_name, "DATEDIFF")) {
        // The datepart must be a single bare word. It is passed on as a text, since SQLite would
        // read it as a column: DATEADD(day, 1, d) becomes dateadd('day', 1, d).
        const auto args = Split(open + 1, close);
        if (args.size() != 3 || args[0].second != args[0].first + 1 ||
            At(args[0].first).kind != TokenKind::Word)
            Refuse(std::string(function_name) + " without a datepart");
        // A datepart the server knows but not for a datetime refuses the statement.
        if (const std::string_view refused =
                DatepartRefusedForDateTime(At(args[0].first).text, add);
            !refused.empty())
            throw ServerError(ErrorKind::Syntax,
                              "The datepart " + std::string(refused) +
                                  " is not supported by date function " +
                                  (add ? "dateadd" : "datediff") + " for data type datetime.",
                              9810);
        result.body = std::string(add ? "dateadd(" : "datediff(") +
                      StringLiteral(At(args[0].first).text) + "," + arg(args[1]) + "," +
                      arg(args[2]) + close_text;
        // Marking the result as a datetime lets DATEADD(...) + 1 be written as adding a day.
        result.type = add ? Type::Datetime : Type::Number;
        return result;
    }
    if (SameName(function_name, "DATALENGTH") && IsNationalText(open + 1, close)) {
        // Two bytes for each character of a national (UTF-16) value.
        result.type = Type::Number;
        // The second argument is the bytes for each character. A value not known to be national
        // takes the general form without it.
        result.body = "datalength(" + Range(open + 1, close) + ", 2" + close_text;
        return result;
    }
    if (IsOneOf(function_name, {"LEFT", "RIGHT"})) {
        // The first or last n characters (all of a shorter text); 536 for a negative n.
        const auto args = Split(open + 1, close);
        if (args.size() != 2)
            throw ServerError(ErrorKind::Syntax,
                              "The " + LowerCase1252(std::string(function_name)) +
                                  " function requires 2 argument(s).",
                              174);
        const std::string text = arg(args[0]);
        const std::string count = arg(args[1]);
        result.type = Type::Text;
        // LEFT and RIGHT are join words in SQLite, which is one more reason for names of their
        // own.
        result.body = std::string(SameName(function_name, "LEFT") ? "vtl_left(" : "vtl_right(") +
                      text + ", " + count + close_text;
        return result;
    }
    if (IsOneOf(function_name, {"YEAR", "MONTH", "DAY"})) {
        // The part of the time as the server converts the argument to a datetime.
        const char* part = SameName(function_name, "YEAR")    ? "1, 4"
                           : SameName(function_name, "MONTH") ? "6, 2"
                                                              : "9, 2";
        result.type = Type::Number;
        result.integer = result.int_typed = true;
        result.body = "CAST(substr(vtl_datetime(" + Range(open + 1, close) + "), " + part +
                      ") AS INTEGER" + close_text;
        return result;
    }
    if (SameName(function_name, "SPACE") || SameName(function_name, "STUFF")) {
        const auto args = Split(open + 1, close);
        const bool space = SameName(function_name, "SPACE");
        if (args.size() != (space ? 1u : 4u))
            throw ServerError(ErrorKind::Syntax,
                              "The " + LowerCase1252(std::string(function_name)) +
                                  " function requires " + (space ? "1" : "4") + " argument(s).",
                              174);
        result.type = Type::Text;
        // The argument's text is repeated below, so it is parenthesized to stay one operand next
        // to the comparison. CASE without ELSE yields NULL, which gives the answer for a negative
        // count, and printf pads an empty text to n blanks.
        if (space) {
            // n blanks; NULL for a negative n.
            const std::string count = "(" + arg(args[0]) + ")";
            result.body = "CASE WHEN " + count + " >= 0 THEN printf('%*s', " + count + ", '') END" +
                          Lead(close);
            return result;
        }
        // The text with length characters from start replaced; NULL for a start outside the
        // text or a negative length, as the server answers.
        const std::string text = "(" + arg(args[0]) + ")";
        const std::string start = "(" + arg(args[1]) + ")";
        const std::string length = "(" + arg(args[2]) + ")";
        // STUFF('abcdef', 2, 3, 'XY') takes substr(1, 1) = 'a', then 'XY', then the text from 2 +
        // 3 = 5, 'ef', and gives 'aXYef'. ifnull makes a NULL replacement insert nothing; without
        // it the concatenation would be NULL and the whole text lost.
        result.body = "CASE WHEN " + start + " < 1 OR " + start + " > length(" + text + ") OR " +
                      length + " < 0 THEN NULL ELSE substr(" + text + ", 1, " + start +
                      " - 1) || ifnull(" + arg(args[3]) + ", '') || substr(" + text + ", " + start +
                      " + " + length + ") END" + Lead(close);
        return result;
    }
    if (IsOneOf(function_name, {"DATEPART", "DATENAME"})) {
        const auto args = Split(open + 1, close);
        if (args.size() != 2 || args[0].second != args[0].first + 1 ||
            At(args[0].first).kind != TokenKind::Word)
            throw ServerError(ErrorKind::Syntax,
                              "The " + LowerCase1252(std::string(function_name)) +
                                  " function requires 2 argument(s).",
                              174);
        // DATENAME and DATEPART share DatePart; the flag decides between a text and an int, and
        // the result's type follows it.
        const bool name_of = SameName(function_name, "DATENAME");
        result.type = name_of ? Type::Text : Type::Number;
        result.integer = result.int_typed = !name_of;
        result.body =
            DatePart(At(args[0].first).text, "vtl_datetime(" + arg(args[1]) + ")", name_of) +
            Lead(close);
        return result;
    }
    if (IsOneOf(function_name, {"MIN", "MAX"})) {
        // A text that is no column is compared under the default collation.
        Operand value;
        // Chain must cover the whole argument, or its result describes just the beginning. When it
        // does not, or another collation applies, the general form below takes over.
        if (StartsOperand(open + 1, close) && Chain(open + 1, close, value) == close &&
            CollationOf(value) == Collation::Default) {
            result.body = std::string(name.text) + Lead(open) + "(" + std::string(value.lead);
            AppendCollated(value, result.body);
            result.body += close_text;
            return result;
        }
    }
    if (SameName(function_name, "POWER")) {
        // The server's result has the type of the first argument: an integer's power is an
        // integer, its fraction cut off (POWER(2, 0.5) is 1).
        const auto args = Split(open + 1, close);
        Operand base;
        // Only a base known to be an integer is cut. For other bases the call goes on to the
        // general form and keeps its fraction.
        if (args.size() == 2 && StartsOperand(args[0].first, args[0].second) &&
            Chain(args[0].first, args[0].second, base) == args[0].second && base.integer) {
            result.type = Type::Number;
            result.integer = true;
            result.body =
                "CAST(power(" + arg(args[0]) + "," + arg(args[1]) + ") AS INTEGER" + close_text;
            return result;
        }
    }
    if (SameName(function_name, "ISNULL")) {
        // The replacement takes the type of the checked value: a text cut to its length.
        const auto args = Split(open + 1, close);
        // Applies when the checked value is a CAST or CONVERT to a character type with a length:
        // ISNULL(CAST(a AS varchar(3)), 'abcdef') converts the replacement to varchar(3) and gives
        // 'abc'. Other values use plain ifnull below.
        if (const std::string type = args.size() == 2 ? CharacterTypeOf(args[0]) : std::string();
            !type.empty()) {
            result.type = Type::Text;
            result.body = "ifnull(" + arg(args[0]) + ", vtl_convert(" + StringLiteral(type) + "," +
                          arg(args[1]) + ")" + close_text;
            return result;
        }
    }
    // From here on only the written name is replaced; function_name keeps the original for the
    // lookups that follow.
    std::string_view function = name.text;
    if (SameName(function_name, "ISNULL"))
        function = "ifnull"; // ISNULL is an operator in SQLite
    else if (SameName(function_name, "ROUND") && Split(open + 1, close).size() >= 2)
        function = "vtl_round"; // half away from zero as the server rounds a decimal
    else if (SameName(function_name, "NCHAR"))
        function = "char";
    if (close > open + 1 && IsOneOf(function_name, {"SUM", "AVG"}) &&
        StartsOperand(open + 1, close)) {
        Operand summed;
        // The chain is translated to learn its type. The argument itself is written from its
        // range, as AVG needs the same text twice.
        if (Chain(open + 1, close, summed) == close && summed.int_typed) {
            // The server sums an int column or expression as an int, failing beyond its
            // range, and divides that sum by the count as ints for the average (1 and 2
            // give 1).
            std::string argument;
            AppendRange(open + 1, close, argument);
            result.body = IntChecked("sum(" + argument + ")");
            if (SameName(function_name, "AVG"))
                result.body = "(" + result.body + " / count(" + argument + "))";
            result.type = Type::Number;
            result.integer = result.int_typed = true;
            return result;
        }
    }
    result.type = ResultTypeOf(function_name);
    // COUNT, LEN, CHARINDEX, ... give an int, whose arithmetic is int arithmetic.
    const FunctionResult* typed = FunctionResultOf(NumberDialect::MSSql, function_name);
    // Without this flag COUNT(*) + 1 would be written without its int check.
    result.int_typed = typed && typed->rule == ResultRule::Number && typed->number == "int";
    // The sum of decimals is a decimal, which divides with its fraction.
    result.exact = IsOneOf(function_name, {"SUM", "AVG"}) && IsExactColumn(open + 1, close);
    result.body = function;
    result.body += Lead(open);
    result.body += '(';
    AppendRange(open + 1, close, result.body);
    result.body += close_text;
    if (SameName(function_name, "ROUND") && close > open + 1) {
        // ROUND keeps its argument's type: a decimal literal's numeric(p, s), signed or not, or
        // a decimal column's declared type, which fails where the rounded value needs one more
        // digit (ROUND(999.995, 2)).
        const auto first = Split(open + 1, close).front();
        // Steps over a sign to the literal. The test below then requires the literal to be the
        // whole first argument, so ROUND(1.5 + a, 1) is not given the type of 1.5.
        const size_t number = At(open + 1).Is("-") || At(open + 1).Is("+") ? open + 2 : open + 1;
        std::string type;
        if (number < close && At(number).kind == TokenKind::Number && first.second == number + 1)
            type = DecimalLiteralType(At(number).text);
        else if (const auto declared = DeclaredTypeOf(first.first, first.second))
            if (const std::string lower = LowerCase1252(*declared);
                lower.rfind("decimal", 0) == 0 || lower.rfind("numeric", 0) == 0)
                type = lower;
        if (!type.empty())
            result.body = "vtl_convert(" + StringLiteral(type) + ", " + result.body + ")";
    }
    return result;
}

// Writes the expression for one datepart. Parts of the time are cut from its text by position, and
// those of the calendar come from strftime. With name set, months and weekdays become words and
// other parts their number as text. The time expression may appear more than once in the result.
std::string Translator::DatePart(std::string_view part, const std::string& time, bool name) {
    // The time's text is "yyyy-mm-dd hh:mi:ss.mmm".
    const auto digits = [&](const char* place) {
        return "CAST(substr(" + time + ", " + place + ") AS INTEGER)";
    };
    const std::string date = "substr(" + time + ", 1, 10)";
    // The day of the week from Sunday (0) and the day of the year from 1.
    const std::string weekday = "CAST(strftime('%w', " + date + ") AS INTEGER)";
    const std::string day_of_year = "CAST(strftime('%j', " + date + ") AS INTEGER)";
    std::string number;
    if (IsOneOf(part, {"year", "yy", "yyyy"}))
        number = digits("1, 4");
    else if (IsOneOf(part, {"quarter", "qq", "q"}))
        number = "((" + digits("6, 2") + " + 2) / 3)";
    else if (IsOneOf(part, {"month", "mm", "m"}))
        number = digits("6, 2");
    else if (IsOneOf(part, {"dayofyear", "dy", "y"}))
        number = day_of_year;
    else if (IsOneOf(part, {"day", "dd", "d"}))
        number = digits("9, 2");
    else if (IsOneOf(part, {"weekday", "dw"}))
        // Sunday is the first day of the week, as under the server's default language.
        number = "(" + weekday + " + 1)";
    else if (IsOneOf(part, {"week", "wk", "ww"}))
        // Week 1 holds January 1, and each Sunday starts the next.
        number = "((" + day_of_year + " - 1 + CAST(strftime('%w', substr(" + time +
                 ", 1, 4) || '-01-01') AS INTEGER)) / 7 + 1)";
    else if (IsOneOf(part, {"iso_week", "isowk", "isoww"}))
        // Weeks from Monday; week 1 is the one holding the year's first Thursday, so a week
        // is numbered in the year of its Thursday.
        number = "((CAST(strftime('%j', julianday(" + date + ") + 3 - (" + weekday +
                 " + 6) % 7) AS INTEGER) - 1) / 7 + 1)";
    else if (IsOneOf(part, {"hour", "hh"}))
        number = digits("12, 2");
    else if (IsOneOf(part, {"minute", "mi", "n"}))
        number = digits("15, 2");
    else if (IsOneOf(part, {"second", "ss", "s"}))
        number = digits("18, 2");
    else if (IsOneOf(part, {"millisecond", "ms"}))
        number = digits("21, 3");
    // A datetime counts whole milliseconds, and holds no zone: its offset is 0 ('+00:00').
    else if (IsOneOf(part, {"microsecond", "mcs"}))
        number = "(" + digits("21, 3") + " * 1000)";
    else if (IsOneOf(part, {"nanosecond", "ns"}))
        number = "(" + digits("21, 3") + " * 1000000)";
    else if (IsOneOf(part, {"tzoffset", "tz"}))
        return "CASE WHEN " + time + " IS NOT NULL THEN " + (name ? "'+00:00'" : "0") + " END";
    else
        throw ServerError(ErrorKind::Syntax,
                          "'" + std::string(part) + "' is not a recognized datepart option.", 155);
    if (!name)
        return number;
    if (IsOneOf(part, {"month", "mm", "m"}))
        return "CASE " + number +
               " WHEN 1 THEN 'January' WHEN 2 THEN 'February' WHEN 3 THEN 'March' WHEN 4 THEN "
               "'April' WHEN 5 THEN 'May' WHEN 6 THEN 'June' WHEN 7 THEN 'July' WHEN 8 THEN "
               "'August' WHEN 9 THEN 'September' WHEN 10 THEN 'October' WHEN 11 THEN 'November' "
               "WHEN 12 THEN 'December' END";
    if (IsOneOf(part, {"weekday", "dw"}))
        return "CASE " + number +
               " WHEN 1 THEN 'Sunday' WHEN 2 THEN 'Monday' WHEN 3 THEN 'Tuesday' WHEN 4 THEN "
               "'Wednesday' WHEN 5 THEN 'Thursday' WHEN 6 THEN 'Friday' WHEN 7 THEN 'Saturday' "
               "END";
    // The number was cast to an integer first, so a DATENAME for the hour 09 is '9' without the
    // zero.
    return "CAST(" + number + " AS TEXT)";
}

// Gives a decimal literal as the text the server would make of it, or nothing when the range is
// anything but an optional sign and one number with a point and no exponent. The caller then
// converts the value as a number.
std::optional<std::string> Translator::DecimalLiteralText(size_t begin, size_t end,
                                                          std::string_view type) const {
    std::string sign;
    if (end == begin + 2 && (IsSymbol(begin, end, "-") || IsSymbol(begin, end, "+"))) {
        // A plus is dropped, as it would not appear in the converted text.
        sign = At(begin).Is("-") ? "-" : "";
        ++begin;
    }
    if (end != begin + 1 || At(begin).kind != TokenKind::Number)
        return std::nullopt;
    std::string_view digits = At(begin).text;
    if (digits.find('.') == std::string_view::npos ||
        digits.find_first_of("eE") != std::string_view::npos)
        return std::nullopt;
    // Needless zeros go, but one stays before the point: 007.50 becomes 7.50 and 00.5 becomes 0.5.
    // The line below adds the zero that .5 lacks, giving -0.5 for -.5.
    while (digits.size() > 1 && digits[0] == '0' && digits[1] != '.')
        digits.remove_prefix(1);
    std::string text = sign + (digits[0] == '.' ? "0" : "") + std::string(digits);
    // A value longer than the type fails as the number it is (8115).
    const size_t open = type.find('(');
    // A type without a length holds 30 characters in a CAST or CONVERT. For "(max)" strtoul finds
    // no digits and returns 0, which the test below takes as no limit.
    const size_t length =
        open == std::string_view::npos
            ? 30
            : std::strtoul(std::string(type.substr(open + 1)).c_str(), nullptr, 10);
    // The six characters of 123.45 do not fit a varchar(3), so no text is returned and the number
    // itself goes to the conversion.
    if (length != 0 && text.size() > length)
        return std::nullopt;
    return text;
}

// Returns the character type, length included, that a CAST or CONVERT gives to the range, or an
// empty text. The call must fill the range: its closing parenthesis has to be the last token, so
// CAST(...) + 'x' does not count.
std::string Translator::CharacterTypeOf(const std::pair<size_t, size_t>& range) const {
    const auto [begin, end] = range;
    if (At(begin).kind != TokenKind::Word || !IsSymbol(begin + 1, end, "(") ||
        Match(begin + 1) != end - 1)
        return std::string();
    const size_t close = end - 1;
    size_t type = kNoItem;
    if (SameName(At(begin).text, "CAST")) {
        for (size_t as = begin + 2; as < close; as = Skip(as)) {
            if (IsWord(as, close, "AS")) {
                type = as + 1;
                break;
            }
        }
    } else if (SameName(At(begin).text, "CONVERT")) {
        type = begin + 2;
    }
    // A type without a parenthesized length is passed over, for then there is no written length to
    // cut to.
    if (type == kNoItem || type >= close || !IsSymbol(type + 1, close, "(") ||
        !IsCharacterType(LowerCase1252(std::string(At(type).text))) ||
        IsOneOf(At(type).text, {"text", "ntext"}))
        return std::string();
    return TypeText(type, Match(type + 1) + 1);
}

// True for a range that is nothing but one column of exact type. Checking that the name ends the
// range keeps price + 1 from passing because it begins with such a column.
bool Translator::IsExactColumn(size_t begin, size_t end) const {
    size_t column = kNoItem;
    size_t qualifier = kNoItem;
    size_t last = begin;
    return m_types && begin < end && m_column_kinds[begin] == ColumnKind::Exact &&
           ColumnAt(begin, begin, end, column, qualifier, last) && last + 1 == end;
}

// Looks at the select list of the subquery whose SELECT is at begin. It counts as exact when it is
// one exact column, or SUM or AVG over one exact column that fills the whole list. Without a FROM
// there is no column to judge by.
bool Translator::SelectsExact(size_t begin, size_t end) const {
    size_t from = begin + 1;
    while (from < end && !IsWord(from, end, "FROM"))
        from = Skip(from);
    if (from >= end)
        return false;
    if (IsExactColumn(begin + 1, from))
        return true;
    // The closing parenthesis must be the token before FROM, so SUM(price) + 1 or a second select
    // item does not pass.
    return begin + 3 < from && (IsWord(begin + 1, end, "SUM") || IsWord(begin + 1, end, "AVG")) &&
           IsSymbol(begin + 2, end, "(") && Match(begin + 2) == from - 1 &&
           IsExactColumn(begin + 3, from - 1);
}

// Looks the function up in the shared table of results. A name not found there is Unknown, which
// makes arithmetic with it go through the functions that look at the value.
Type Translator::ResultTypeOf(std::string_view function_name) {
    const FunctionResult* entry = FunctionResultOf(NumberDialect::MSSql, function_name);
    if (!entry)
        return Type::Unknown;
    switch (entry->rule) {
    case ResultRule::Text:
        return Type::Text;
    case ResultRule::Number:
        return Type::Number;
    case ResultRule::Datetime:
        return Type::Datetime;
    default:
        // For the remaining rules, these names are still known to give a number; the rest stay
        // Unknown.
        return IsOneOf(function_name, {"ABS", "ROUND", "FLOOR", "CEILING", "SUM", "AVG"})
                   ? Type::Number
                   : Type::Unknown;
    }
}

// Decides whether a range is a UTF-16 text: an N'...' literal, a CAST or CONVERT to a national
// type, or a column declared as one. Any other function call gives false, even with a national
// argument.
bool Translator::IsNationalText(size_t begin, size_t end) const {
    const auto national = [](std::string_view type) {
        // Cuts a declared type down to its name, so "nvarchar(50)" is compared as nvarchar.
        size_t length = 0;
        while (length < type.size() && type[length] != '(' && type[length] != ' ')
            ++length;
        return IsOneOf(type.substr(0, length), {"nchar", "nvarchar", "ntext", "sysname"});
    };
    if (begin >= end)
        return false;
    if (end == begin + 1 && At(begin).kind == TokenKind::NationalString)
        return true;
    if (At(begin).kind == TokenKind::Word && IsSymbol(begin + 1, end, "(") &&
        Match(begin + 1) + 1 == end) {
        if (SameName(At(begin).text, "CONVERT"))
            return begin + 2 < end && national(At(begin + 2).text);
        if (SameName(At(begin).text, "CAST")) {
            size_t as = begin + 2;
            while (as < end && !IsWord(as, end, "AS"))
                as = Skip(as);
            return as + 1 < end && national(At(as + 1).text);
        }
        return false;
    }
    const std::optional<std::string> declared = DeclaredTypeOf(begin, end);
    return declared && national(*declared);
}

// Looks up the declared type of a range that is exactly one column, and gives nothing for any
// other expression or without type information.
std::optional<std::string> Translator::DeclaredTypeOf(size_t begin, size_t end) const {
    size_t column = kNoItem;
    size_t qualifier = kNoItem;
    size_t last = begin;
    if (!m_types || begin >= end || !ColumnAt(begin, begin, end, column, qualifier, last) ||
        last + 1 != end)
        return std::nullopt;
    // The tables come from the whole statement and not from the range, since the FROM list stands
    // elsewhere.
    const StatementTables tables = TablesOf(m_statement_begin, m_statement_end);
    std::vector<std::string> searched = tables.order;
    if (qualifier != kNoItem) {
        // A qualifier narrows the search to the table it names, through an alias too. If it
        // matches none, the list stays empty, so that a column of the same name in another table
        // is not taken.
        searched.clear();
        const std::string name = NameOf(At(qualifier));
        for (const auto& [item, table] : tables.names) {
            if (SameName(NameOf(At(item)), name))
                searched = {table};
        }
    }
    return m_types->DeclaredType(searched, NameOf(At(column)));
}

} // namespace platform::dbserver::mssql_translation
