#include "script/expr_compiler.h"

#include "base/number_text.h"
#include "script/expr_error.h"
#include "script/expr_lexer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace script;

namespace {

// Parentheses, unary operators and call arguments nest at most this deep, so that a hostile
// text cannot exhaust the stack of the recursive descent.
constexpr int kMaxNesting = 1024;
constexpr std::size_t kUnmatched = SIZE_MAX;

struct Operator {
    const char* token;
    int type;
};

constexpr Operator kComparisons[] = {
    {"==", kExprEqual},     {"!=", kExprNotEqual}, {">=", kExprGreaterEqual},
    {"<=", kExprLessEqual}, {"<", kExprLess},      {">", kExprGreater},
};
constexpr Operator kSums[] = {{"+", kExprAdd}, {"-", kExprSub}};
constexpr Operator kTerms[] = {{"*", kExprMul}, {"/", kExprDiv}, {"%", kExprMod}};
constexpr Operator kUnaries[] = {{"+", kExprPlus}, {"-", kExprMinus}, {"!", kExprNot}};

// The node type of the operator the scanner stands on; 0 for none of them.
template <std::size_t N> int operator_at(const ExprLexer& lex, const Operator (&operators)[N]) {
    for (const Operator& op : operators)
        if (lex.is(op.token))
            return op.type;
    return 0;
}

// Digits, letters and strings are operands; one may not follow a complete operand.
bool begins_operand(char c) {
    return ExprLexer::isDigit(c) || ExprLexer::isLetter(c) || c == '"';
}

// The error for what stands where a ")" was expected.
int unclosed_code(const ExprLexer& lex) {
    if (lex.is(","))
        return kExprUnexpectedComma;
    return lex.atEnd() ? kExprMissingClose : kExprUnexpectedToken;
}

// The error for what stands where an operand was expected.
int misplaced_code(const ExprLexer& lex) {
    if (lex.is("++") || lex.is("--") || lex.is("*") || lex.is("/") || lex.is("%"))
        return kExprWrongOperator;
    if (lex.is(","))
        return kExprUnexpectedComma;
    if (lex.atEnd())
        return kExprUnexpectedEnd;
    return lex.is(")") ? kExprUnexpectedParenthesis : kExprUnexpectedToken;
}

// The error for what follows a complete expression.
int trailing_code(const ExprLexer& lex) {
    if (lex.is("(") || lex.is(")"))
        return kExprUnexpectedParenthesis;
    if (begins_operand(lex.lead()))
        return kExprUnexpectedOperand;
    return lex.is(",") ? kExprUnexpectedComma : kExprUnexpectedToken;
}

// The value of a token of digits, clamped to the 32-bit range.
std::int32_t integer_value(const char* digits, std::size_t length) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < length && value < INT32_MAX; ++i)
        value = std::min<std::int64_t>(value * 10 + (digits[i] - '0'), INT32_MAX);
    return static_cast<std::int32_t>(value);
}

// A string token is closed when its last quote is not its first and no backslash precedes it.
bool is_closed_string(const char* token, std::size_t length) {
    return length >= 2 && token[length - 1] == '"' && token[length - 2] != '\\';
}

// Replaces every backslash-quote pair of text by a quote, in place.
void unescape_quotes(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (in[0] == '\\' && in[1] == '"')
            ++in;
        *out++ = *in;
    }
    *out = '\0';
}

// Recursive descent over one text. Every rule returns null once an error is set; the first
// error set is the one reported (a parenthesised group may turn a failure inside it into its
// own). A rule that returns null has freed whatever it built.
class Compiler {
public:
    Compiler(const char* text, std::size_t length) : m_text(text), m_length(length) {}

    int compile(ExprNode** tree) {
        ExprLexer lex(m_text, m_length);
        ExprNode* result = expression(lex);
        if (tree != nullptr)
            *tree = result;
        else
            expr_freenode(result);
        return m_error;
    }

private:
    using Rule = ExprNode* (Compiler::*)(ExprLexer&);

    bool failed() const { return m_error != 0; }
    void fail(int code) {
        if (m_error == 0)
            m_error = code;
    }
    // A node that cannot be allocated is error 1000.
    ExprNode* made(ExprNode* node) {
        if (node == nullptr)
            fail(kExprOutOfMemory);
        return node;
    }
    // Frees a tree that was built before an error.
    ExprNode* finish(ExprNode* tree) {
        if (!failed())
            return tree;
        expr_freenode(tree);
        return nullptr;
    }
    bool enter() {
        if (m_depth >= kMaxNesting) {
            fail(kExprOutOfMemory);
            return false;
        }
        ++m_depth;
        return true;
    }
    void leave() { --m_depth; }

    // An operator node over left and right; null (both still the caller's) when out of memory.
    ExprNode* join(int type, ExprNode* left, ExprNode* right) {
        ExprNode* node = made(expr_newop(type, left));
        if (node != nullptr)
            node->second = right;
        return node;
    }

    // A whole text: TRUE when it is empty; otherwise an or-expression that the end of the text
    // or a ";" ends (the rest is ignored).
    ExprNode* expression(ExprLexer& lex) {
        if (lex.atEnd())
            return made(expr_newbool(1));
        ExprNode* tree = orExpression(lex);
        if (tree == nullptr || lex.atEnd() || lex.is(";"))
            return tree;
        fail(trailing_code(lex));
        return finish(tree);
    }

    ExprNode* orExpression(ExprLexer& lex) {
        return rightChain(lex, "||", kExprOr, &Compiler::andExpression);
    }
    ExprNode* andExpression(ExprLexer& lex) {
        return rightChain(lex, "&&", kExprAnd, &Compiler::comparison);
    }

    // operand (token operand)*, grouped to the right; built in a loop, so a chain costs no stack.
    ExprNode* rightChain(ExprLexer& lex, const char* token, int type, Rule operand) {
        ExprNode* tree = (this->*operand)(lex);
        ExprNode** last = &tree; // the link that holds the chain's last operand
        while (tree != nullptr && lex.is(token)) {
            lex.next();
            ExprNode* right = (this->*operand)(lex);
            if (right == nullptr)
                break;
            ExprNode* node = join(type, *last, right);
            if (node == nullptr) {
                expr_freenode(right);
                break;
            }
            *last = node;
            last = &node->second;
        }
        return finish(tree);
    }

    // A sum, optionally compared with one more sum; comparisons do not chain.
    ExprNode* comparison(ExprLexer& lex) {
        ExprNode* left = sum(lex);
        const int type = left != nullptr ? operator_at(lex, kComparisons) : 0;
        if (type == 0)
            return left;
        lex.next();
        ExprNode* right = sum(lex);
        ExprNode* node = right != nullptr ? join(type, left, right) : nullptr;
        if (node == nullptr) {
            expr_freenode(left);
            expr_freenode(right);
        }
        return node;
    }

    ExprNode* sum(ExprLexer& lex) { return leftChain(lex, kSums, &Compiler::term); }
    ExprNode* term(ExprLexer& lex) { return leftChain(lex, kTerms, &Compiler::unary); }

    // operand (operator operand)*, grouped to the left.
    template <std::size_t N>
    ExprNode* leftChain(ExprLexer& lex, const Operator (&operators)[N], Rule operand) {
        ExprNode* tree = (this->*operand)(lex);
        while (tree != nullptr) {
            // "++" and "--" are no operators of the language.
            if (lex.is("++") || lex.is("--")) {
                fail(kExprWrongOperator);
                break;
            }
            const int type = operator_at(lex, operators);
            if (type == 0)
                break;
            ExprLexer ahead = lex;
            ahead.next();
            if (ahead.is(")")) {
                fail(kExprUnexpectedParenthesis);
                break;
            }
            lex.next();
            ExprNode* right = (this->*operand)(lex);
            if (right == nullptr)
                break;
            ExprNode* node = join(type, tree, right);
            if (node == nullptr) {
                expr_freenode(right);
                break;
            }
            tree = node;
        }
        return finish(tree);
    }

    ExprNode* unary(ExprLexer& lex) {
        const int type = operator_at(lex, kUnaries);
        if (type == 0) {
            const char c = lex.lead();
            if (begins_operand(c) || c == '(')
                return primary(lex);
            fail(misplaced_code(lex));
            return nullptr;
        }
        if (!enter())
            return nullptr;
        lex.next();
        ExprNode* operand = unary(lex);
        leave();
        if (operand == nullptr)
            return nullptr;
        ExprNode* node = made(expr_newop(type, operand));
        if (node == nullptr)
            expr_freenode(operand);
        return node;
    }

    // Kept out of unary so that a chain of signs costs only unary's small frame per level.
    [[gnu::noinline]] ExprNode* primary(ExprLexer& lex) {
        const char* token = lex.current();
        if (ExprLexer::isLetter(token[0])) {
            ExprLexer ahead = lex;
            ahead.next();
            if (ahead.is("("))
                return call(lex);
        }
        if (token[0] == '(')
            return group(lex);
        ExprNode* node = literal(lex);
        if (node != nullptr)
            lex.next();
        return node;
    }

    // A number, TRUE, FALSE, a name or a string: the token the scanner stands on.
    [[gnu::noinline]] ExprNode* literal(const ExprLexer& lex) {
        const char* token = lex.current();
        const std::size_t length = lex.toklen();
        if (token[0] == '"') {
            if (!is_closed_string(token, length)) {
                fail(kExprMissingQuote);
                return nullptr;
            }
            ExprNode* node = made(expr_newtext(kExprString, token + 1, length - 2));
            if (node != nullptr)
                unescape_quotes(node->text());
            return node;
        }
        std::size_t digits = 0;
        while (digits < length && ExprLexer::isDigit(token[digits]))
            ++digits;
        if (digits > 0 && digits < length && token[digits] == '.')
            return made(decimal(token, length));
        if (digits == length)
            return made(expr_newlong(integer_value(token, length)));
        if (lex.is("TRUE") || lex.is("FALSE"))
            return made(expr_newbool(lex.is("TRUE")));
        return made(expr_newtext(kExprName, token, length));
    }

    // The decimal token read with the user's decimal separator or a point.
    static ExprNode* decimal(const char* token, std::size_t length) {
        try {
            return expr_newdouble(locale_atof(std::string(token, length).c_str()));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // "(" or-expression ")", not directly followed by an operand.
    ExprNode* group(ExprLexer& lex) {
        ExprLexer ahead = lex;
        ahead.next();
        if (ahead.is(")")) {
            fail(kExprUnexpectedParenthesis);
            return nullptr;
        }
        if (!enter())
            return nullptr;
        lex.next();
        ExprNode* inner = orExpression(lex);
        leave();
        if (inner == nullptr) {
            // The failure inside stands when the scanner stopped on a one-character token;
            // otherwise the group reads as unclosed. Running out of memory always stands.
            if (m_error != kExprOutOfMemory && lex.toklen() != 1)
                m_error = unclosed_code(lex);
            return nullptr;
        }
        if (!lex.is(")")) {
            fail(unclosed_code(lex));
            return finish(inner);
        }
        lex.next();
        if (begins_operand(lex.lead())) {
            fail(kExprOperandAfterClose);
            return finish(inner);
        }
        return inner;
    }

    // name "(" arguments ")": a call node over the function name and the argument list.
    ExprNode* call(ExprLexer& lex) {
        ExprNode* name = made(expr_newtext(kExprFuncName, lex.current(), lex.toklen()));
        if (name == nullptr)
            return nullptr;
        lex.next();
        ExprNode* arguments = nullptr;
        if (enter()) {
            arguments = argumentList(lex);
            leave();
        }
        ExprNode* node = failed() ? nullptr : made(expr_newcall(name, arguments));
        if (node == nullptr) {
            expr_freenode(name);
            expr_freenode(arguments);
            return nullptr;
        }
        lex.next();
        return node;
    }

    // The arguments after the "(" the scanner stands on, each compiled as a whole text that ends
    // at the next "," or ")" outside parentheses; empty ones are skipped. No argument gives null,
    // one its own node, more a chain of next-argument links. Leaves the scanner on the ")".
    ExprNode* argumentList(ExprLexer& lex) {
        ExprLexer scan = lex;
        scan.next();
        ExprNode* list = nullptr;
        ExprNode** last = &list; // the link that holds the last argument
        for (;;) {
            const std::size_t end = argumentEnd(scan);
            if (end == kUnmatched) {
                fail(kExprMissingClose);
                break;
            }
            if (scan.position() < end) {
                ExprLexer argument = scan.endingAt(end);
                ExprNode* node = expression(argument);
                if (node == nullptr)
                    break;
                if (*last != nullptr) {
                    ExprNode* link = join(kExprNextArg, *last, node);
                    if (link == nullptr) {
                        expr_freenode(node);
                        break;
                    }
                    *last = link;
                    last = &link->second;
                } else {
                    *last = node;
                }
            }
            scan.seek(end);
            if (scan.is(")")) {
                lex.seek(end);
                return list;
            }
            scan.next();
        }
        return finish(list);
    }

    // Where the argument the scanner stands on ends: the next "," or ")" outside parentheses;
    // kUnmatched when the text ends first. Groups inside are stepped over whole.
    std::size_t argumentEnd(ExprLexer scan) {
        for (; !scan.atEnd(); scan.next()) {
            if (scan.is(",") || scan.is(")"))
                return scan.position();
            if (scan.is("(")) {
                const std::size_t close = closingOf(scan.position());
                if (close == kUnmatched)
                    return kUnmatched;
                scan.seek(close);
            }
        }
        return kUnmatched;
    }

    // The position of the ")" that closes the "(" at position; kUnmatched when none does. The
    // pairs are found in one pass over the text at the first call, so that nested calls are
    // scanned in linear time.
    std::size_t closingOf(std::size_t position) {
        if (!m_parenthesesPaired && !pairParentheses())
            return kUnmatched;
        const auto found = std::lower_bound(m_parentheses.begin(), m_parentheses.end(), position,
                                            [](const std::pair<std::size_t, std::size_t>& pair,
                                               std::size_t p) { return pair.first < p; });
        return found != m_parentheses.end() && found->first == position ? found->second
                                                                        : kUnmatched;
    }

    bool pairParentheses() {
        try {
            std::vector<std::size_t> open; // indexes of the unclosed pairs
            for (ExprLexer scan(m_text, m_length); !scan.atEnd(); scan.next()) {
                if (scan.is("(")) {
                    open.push_back(m_parentheses.size());
                    m_parentheses.emplace_back(scan.position(), kUnmatched);
                } else if (scan.is(")") && !open.empty()) {
                    m_parentheses[open.back()].second = scan.position();
                    open.pop_back();
                }
            }
        } catch (const std::bad_alloc&) {
            fail(kExprOutOfMemory);
            return false;
        }
        m_parenthesesPaired = true;
        return true;
    }

    const char* m_text;
    std::size_t m_length;
    int m_error = 0;
    int m_depth = 0;
    // Positions of each "(" and its ")", ordered by the "(".
    std::vector<std::pair<std::size_t, std::size_t>> m_parentheses;
    bool m_parenthesesPaired = false;
};

} // namespace

int expr_compile(const char* text, std::size_t length, ExprNode** tree) {
    return Compiler(text, length).compile(tree);
}
