// The evaluation of one node and of the trees below it (expr_evalnode). Chains of one kind of
// binary operator (a || b || c ..., a + b - c ...) are walked in a loop, so that their length
// costs no nesting; every other operand is one level deeper.
#include "script/expr_eval.h"
#include "base/error_log.h"
#include "base/number_text.h"
#include "script/cond_func_registry.h"
#include "script/expr_error.h"
#include "script/expr_eval_values.h"
#include "script/expr_report.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace script;

namespace {

thread_local int t_nesting = 0;

// The thread's nesting count, looked up once per evaluation and handed down by reference (kept
// out of the optimiser's view, which would otherwise look it up again at every node).
__attribute__((noipa)) int& thread_nesting() {
    return t_nesting;
}

// The nodes of one operator chain, top first; short chains stay on the stack.
class NodePath {
public:
    void push(const ExprNode* node) {
        if (m_size < kInline)
            m_inline[m_size] = node;
        else
            m_more.push_back(node);
        ++m_size;
    }
    std::size_t size() const { return m_size; }
    const ExprNode* operator[](std::size_t i) const {
        return i < kInline ? m_inline[i] : m_more[i - kInline];
    }

private:
    static constexpr std::size_t kInline = 16;
    const ExprNode* m_inline[kInline];
    std::vector<const ExprNode*> m_more;
    std::size_t m_size = 0;
};

// A number of the arithmetic: a 32-bit long or a double.
struct Number {
    bool isDouble = false;
    std::int32_t whole = 0;
    double real = 0.0;

    double asDouble() const { return isDouble ? real : whole; }
};

bool is_arithmetic(int type) {
    return type >= kExprAdd && type <= kExprMod;
}

int eval_node(EvalState* state, const ExprNode* node, int& nesting);

// One level deeper. nesting is the thread's level count, looked up once per entry point.
int eval_child(EvalState* state, const ExprNode* node, int& nesting) {
    if (nesting >= kExprMaxNesting) {
        state->result = nullptr;
        if (expr_trace_on())
            expr_tracelog(node, kExprOutOfMemory, nullptr);
        expr_reporterror(node, kExprOutOfMemory);
        return kExprOutOfMemory;
    }
    // A number or truth value is its own result; while nothing is traced it needs no more.
    if (node != nullptr && !expr_trace_on() &&
        (node->type == kExprLong || node->type == kExprDouble || node->type == kExprBool)) {
        const int code = node->type == kExprLong ? state->setResultLong(state, node->value.integer)
                         : node->type == kExprDouble
                             ? state->setResultDouble(state, node->value.real)
                             : state->setResultBool(state, node->value.integer);
        if (code != kExprOk)
            expr_reporterror(node, code);
        return code;
    }
    ++nesting;
    const int code = eval_node(state, node, nesting);
    --nesting;
    return code;
}

// The trace and the error report that follow every node.
int finish(EvalState* state, const ExprNode* node, int code) {
    if (expr_trace_on())
        expr_tracelog(node, code, code == 0 ? state->result : nullptr);
    if (code != 0)
        expr_reporterror(node, code);
    return code;
}

// The truth rule of ||, && and !: a boolean stays, anything else becomes one by its value.
int to_bool(EvalState* state, bool& truth) {
    const ExprNode* result = state->result;
    if (result == nullptr)
        return kExprOutOfMemory;
    if (result->type == kExprBool) {
        truth = result->value.integer != 0;
        return kExprOk;
    }
    truth = state->getDouble(state, result) != 0.0;
    return state->setResultBool(state, truth ? 1 : 0);
}

// The number rule of the arithmetic.
int to_number(EvalState* state, Number& number) {
    const ExprNode* result = state->result;
    if (result == nullptr)
        return kExprInvalidArgument;
    switch (result->type) {
    case kExprInt:
    case kExprLong:
        number = {false, result->value.integer, 0.0};
        return kExprOk;
    case kExprDouble:
        number = {true, 0, result->value.real};
        return kExprOk;
    case kExprBool:
        return kExprBooleanArithmetic;
    case kExprString: {
        char* text = state->stringValue(state, result);
        if (text == nullptr)
            return kExprInvalidArgument;
        const char* digits = *text == '"' ? text + 1 : text;
        const long long whole = std::strtoll(digits, nullptr, 10);
        const double real = locale_atof(digits);
        if (static_cast<double>(whole) == real && whole >= INT32_MIN && whole <= INT32_MAX)
            number = {false, static_cast<std::int32_t>(whole), 0.0};
        else
            number = {true, 0, real};
        state->stringFree(state, text);
        return kExprOk;
    }
    default:
        return kExprInvalidArgument;
    }
}

int set_number(EvalState* state, const Number& number) {
    return number.isDouble ? state->setResultDouble(state, number.real)
                           : state->setResultLong(state, number.whole);
}

// a op b into a and the state's result.
int apply_arithmetic(EvalState* state, int type, Number& a, const Number& b) {
    const bool real = a.isDouble || b.isDouble;
    const auto wrap = [](std::int64_t value) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    };
    switch (type) {
    case kExprAdd:
        a = real ? Number{true, 0, a.asDouble() + b.asDouble()}
                 : Number{false, wrap(std::int64_t{a.whole} + b.whole), 0.0};
        break;
    case kExprSub:
        a = real ? Number{true, 0, a.asDouble() - b.asDouble()}
                 : Number{false, wrap(std::int64_t{a.whole} - b.whole), 0.0};
        break;
    case kExprMul:
        a = real ? Number{true, 0, a.asDouble() * b.asDouble()}
                 : Number{false, wrap(std::int64_t{a.whole} * b.whole), 0.0};
        break;
    case kExprDiv: {
        if (b.asDouble() == 0.0)
            return kExprDivisionByZero;
        if (real) {
            a = Number{true, 0, a.asDouble() / b.asDouble()};
            break;
        }
        const std::int64_t quotient = std::int64_t{a.whole} / b.whole;
        if (quotient * b.whole == a.whole && quotient >= INT32_MIN && quotient <= INT32_MAX)
            a = Number{false, static_cast<std::int32_t>(quotient), 0.0};
        else
            a = Number{true, 0, static_cast<double>(a.whole) / b.whole};
        break;
    }
    case kExprMod: {
        const std::int32_t dividend = a.isDouble ? expr_trunc32(a.real) : a.whole;
        const std::int32_t divisor = b.isDouble ? expr_trunc32(b.real) : b.whole;
        if (divisor == 0)
            return kExprDivisionByZero;
        a = Number{false, static_cast<std::int32_t>(std::int64_t{dividend} % divisor), 0.0};
        break;
    }
    default:
        return kExprWrongOperator;
    }
    return set_number(state, a);
}

// A left-grouped chain of arithmetic operators: the innermost first operand, then each operator
// upwards with its second operand. Every node below the top is traced and reported here.
int eval_arithmetic_chain(EvalState* state, const ExprNode* top, int& nesting) {
    NodePath path;
    for (const ExprNode* node = top; node != nullptr && is_arithmetic(node->type);
         node = node->first)
        path.push(node);
    int code = eval_child(state, path[path.size() - 1]->first, nesting);
    Number accumulated;
    if (code == kExprOk)
        code = to_number(state, accumulated);
    for (std::size_t i = path.size(); i-- > 0;) {
        const ExprNode* node = path[i];
        if (code == kExprOk) {
            Number second;
            code = eval_child(state, node->second, nesting);
            if (code == kExprOk)
                code = to_number(state, second);
            if (code == kExprOk)
                code = apply_arithmetic(state, node->type, accumulated, second);
        }
        if (i > 0)
            finish(state, node, code);
    }
    return code;
}

// A right-grouped chain of || or of &&: operands from the left until one decides.
int eval_logical_chain(EvalState* state, const ExprNode* top, int& nesting) {
    const bool deciding = top->type == kExprOr;
    NodePath path;
    int code = kExprOk;
    for (const ExprNode* node = top;;) {
        path.push(node);
        bool truth = false;
        code = eval_child(state, node->first, nesting);
        if (code == kExprOk)
            code = to_bool(state, truth);
        if (code != kExprOk || truth == deciding)
            break;
        const ExprNode* next = node->second;
        if (next != nullptr && next->type == top->type) {
            node = next;
            continue;
        }
        code = eval_child(state, next, nesting);
        if (code == kExprOk)
            code = to_bool(state, truth);
        break;
    }
    for (std::size_t i = path.size(); i-- > 1;)
        finish(state, path[i], code);
    return code;
}

int eval_not(EvalState* state, const ExprNode* node, int& nesting) {
    bool truth = false;
    int code = eval_child(state, node->first, nesting);
    if (code == kExprOk)
        code = to_bool(state, truth);
    return code == kExprOk ? state->setResultBool(state, truth ? 0 : 1) : code;
}

int eval_sign(EvalState* state, const ExprNode* node, int& nesting) {
    const int code = eval_child(state, node->first, nesting);
    if (code != kExprOk)
        return code;
    const ExprNode* result = state->result;
    if (result == nullptr)
        return kExprInvalidArgument;
    if (result->type != kExprInt && result->type != kExprLong && result->type != kExprDouble)
        return kExprBooleanArithmetic;
    if (node->type == kExprPlus)
        return kExprOk;
    if (result->type == kExprDouble)
        return state->setResultDouble(state, -result->value.real);
    const auto negated =
        static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(result->value.integer));
    return result->type == kExprInt ? state->setResultInt(state, negated)
                                    : state->setResultLong(state, negated);
}

// A copy of an operand's value: numbers, booleans and times are held in place, texts on the
// heap (as strings).
class OperandCopy {
public:
    OperandCopy() = default;
    OperandCopy(const OperandCopy&) = delete;
    OperandCopy& operator=(const OperandCopy&) = delete;
    ~OperandCopy() { expr_freenode(m_heap); }

    // Evaluates the operand and copies its value: 0 (no copy when there is no result), the
    // evaluation's code, or 1000 when the copy cannot be made.
    int evaluate(EvalState* state, const ExprNode* operand, int& nesting) {
        const int code = eval_child(state, operand, nesting);
        const ExprNode* result = state->result;
        if (code != kExprOk || result == nullptr)
            return code;
        if (result->type == kExprString || result->type == kExprName ||
            result->type == kExprFuncName) {
            m_heap = expr_copyvalue(result);
            m_value = m_heap;
            return m_heap != nullptr ? kExprOk : kExprOutOfMemory;
        }
        m_local = ExprNode{result->type, result->value, nullptr, nullptr};
        m_value = &m_local;
        return kExprOk;
    }
    const ExprNode* get() const { return m_value; }

private:
    ExprNode m_local{};
    ExprNode* m_heap = nullptr;
    const ExprNode* m_value = nullptr;
};

int compare_kind(int type) {
    switch (type) {
    case kExprGreater:
        return 1;
    case kExprLess:
        return 2;
    case kExprGreaterEqual:
        return 3;
    case kExprLessEqual:
        return 4;
    case kExprNotEqual:
        return 5;
    default:
        return 0;
    }
}

int eval_comparison(EvalState* state, const ExprNode* node, int& nesting) {
    OperandCopy firstCopy;
    OperandCopy secondCopy;
    int code = firstCopy.evaluate(state, node->first, nesting);
    if (code == kExprOk)
        code = secondCopy.evaluate(state, node->second, nesting);
    const ExprNode* first = firstCopy.get();
    const ExprNode* second = secondCopy.get();
    if (code == kExprOk) {
        if (first != nullptr && second != nullptr && first->type == kExprBool &&
            second->type == kExprBool) {
            const bool a = first->value.integer != 0;
            const bool b = second->value.integer != 0;
            bool truth = false;
            switch (node->type) {
            case kExprEqual:
                truth = a == b;
                break;
            case kExprNotEqual:
                truth = a != b;
                break;
            case kExprGreater:
                truth = a && !b;
                break;
            case kExprGreaterEqual:
                truth = a == b || a;
                break;
            case kExprLess:
                truth = !a && b;
                break;
            default:
                truth = a == b || b;
                break;
            }
            code = state->setResultBool(state, truth ? 1 : 0);
        } else {
            code = expr_numcompare(state, first, second, compare_kind(node->type));
        }
    }
    return code;
}

// The argument nodes of a call's list.
void collect_arguments(const ExprNode* list, NodePath& arguments) {
    const ExprNode* link = list;
    while (link != nullptr && link->type == kExprNextArg) {
        if (link->first != nullptr)
            arguments.push(link->first);
        link = link->second;
    }
    if (link != nullptr)
        arguments.push(link);
}

int call_handler(EvalState* state, CondFuncHandler handler, int count, ExprNode* const* args) {
    switch (count) {
    case 0:
        return handler(state);
    case 1:
        return cond_cast<CondFunc1>(handler)(state, args[0]);
    case 2:
        return cond_cast<CondFunc2>(handler)(state, args[0], args[1]);
    default:
        return cond_cast<CondFunc3>(handler)(state, args[0], args[1], args[2]);
    }
}

int eval_call(EvalState* state, const ExprNode* node, int& nesting) {
    condfunc_register_builtins();
    const char* name = node->first != nullptr ? node->first->text() : nullptr;
    NodePath arguments;
    collect_arguments(node->second, arguments);
    const int count = static_cast<int>(arguments.size());
    const int index = name != nullptr ? condfunc_lookup(name, count) : -1;
    const CondFuncHandler handler = condfunc_handler(index);
    if (handler == nullptr || count > 3)
        return kExprUnknownFunction;

    ExprNode* copies[3] = {};
    int code = kExprOk;
    for (int i = 0; i < count && code == kExprOk; ++i) {
        code = eval_child(state, arguments[static_cast<std::size_t>(i)], nesting);
        if (code != kExprOk)
            break;
        copies[i] = state->result != nullptr ? expr_copyvalue(state->result) : nullptr;
        if (copies[i] == nullptr)
            code = kExprArgument1 + i;
    }
    if (code == kExprOk) {
        state->result = nullptr;
        try {
            code = call_handler(state, handler, count, copies);
        } catch (...) {
            errplog(1116 + count, "Unhandled Exception in %s()", name);
            code = kExprOutOfMemory;
        }
        const ExprNode* result = state->result;
        if (code == kExprOk && result != nullptr && result->type == kExprInt)
            code = state->setResultLong(state, result->value.integer);
    }
    for (ExprNode* copy : copies)
        expr_freenode(copy);
    return code;
}

int eval_node(EvalState* state, const ExprNode* node, int& nesting) {
    state->result = nullptr;
    int code = -1;
    if (node != nullptr) {
        switch (node->type) {
        case kExprInt:
            code = state->setResultInt(state, node->value.integer);
            break;
        case kExprLong:
            code = state->setResultLong(state, node->value.integer);
            break;
        case kExprBool:
            code = state->setResultBool(state, node->value.integer);
            break;
        case kExprDouble:
            code = state->setResultDouble(state, node->value.real);
            break;
        case kExprTime:
            code = state->setResultTime(state, node->value.time);
            break;
        case kExprString:
            code = state->setResultString(state, node->text(), 0);
            break;
        case kExprName:
            code = state->resolveName != nullptr ? state->resolveName(state, node->text())
                                                 : kExprUnregisteredVariable;
            break;
        case kExprFuncName:
            code = state->setResultFuncName(state, node->text());
            break;
        case kExprNull:
            code = -1;
            break;
        case kExprOr:
        case kExprAnd:
            code = eval_logical_chain(state, node, nesting);
            break;
        case kExprNot:
            code = eval_not(state, node, nesting);
            break;
        case kExprCall:
            code = eval_call(state, node, nesting);
            break;
        case kExprPlus:
        case kExprMinus:
            code = eval_sign(state, node, nesting);
            break;
        default:
            if (is_arithmetic(node->type))
                code = eval_arithmetic_chain(state, node, nesting);
            else if (node->type >= kExprGreater && node->type <= kExprNotEqual)
                code = eval_comparison(state, node, nesting);
            else
                code = kExprWrongOperator;
            break;
        }
    }
    return finish(state, node, code);
}

} // namespace

int expr_evalnode(EvalState* state, const ExprNode* node) {
    if (state == nullptr || node == nullptr || state->block.size != kEvalStateSize)
        return -1;
    return eval_child(state, node, thread_nesting());
}

int expr_numcompare(EvalState* state, const ExprNode* first, const ExprNode* second, int kind) {
    if (first == nullptr || second == nullptr) {
        state->setResultBool(state, 0);
        return kExprInvalidArgument;
    }
    const std::int32_t a = state->getLong(state, first);
    const std::int32_t b = state->getLong(state, second);
    const double x = state->getDouble(state, first);
    const double y = state->getDouble(state, second);
    const bool whole = x == static_cast<double>(a) && y == static_cast<double>(b);
    const int order = whole ? (a > b) - (a < b) : (x > y) - (x < y);
    bool truth = false;
    switch (kind) {
    case 0:
        truth = whole ? a == b : x == y;
        break;
    case 1:
        truth = order > 0;
        break;
    case 2:
        truth = order < 0;
        break;
    case 3:
        truth = whole ? a >= b : x >= y;
        break;
    case 4:
        truth = whole ? a <= b : x <= y;
        break;
    default:
        truth = whole ? a != b : x != y;
        break;
    }
    return state->setResultBool(state, truth ? 1 : 0);
}
