#pragma once
// What the evaluator's two ways over a tree share (the walk of script/expr_eval.cpp and the
// prepared programs of script/expr_program.h): how a node's value is handed on, the truth and
// number rules, the arithmetic, comparisons and calls, and the trace line and error report that
// follow each node. Internal to the evaluator; one EvalCore serves one evaluation on one thread.
//
// The numbers, truth values and times the evaluation makes itself are held in a Value and set
// into the state only where someone can see them there: in a trace line and as the final result.
// A state whose number services were replaced (an eager core) gets each of them through its
// setters as it is made, and such values are read back through its readers, as before.

#include "script/cond_func_registry.h"
#include "script/expr_error.h"
#include "script/expr_eval_state.h"
#include "script/expr_eval_values.h"
#include "script/expr_node.h"
#include "script/expr_report.h"

#include <cstdint>

// A node's value as the evaluation hands it on: a number, truth value or time the evaluation made,
// held here (type set) until it has to stand in the state; or else the state's result (type 0),
// as a literal text, a resolver or a handler set it, to be read before the next node is
// evaluated.
struct Value {
    ExprNode held{};

    bool inState() const { return held.type == 0; }
    // Holds a value of an integer type, the unused part of the value cleared as the setters do.
    void holdInteger(int type, std::int32_t integer) {
        held.type = type;
        held.value.time = 0;
        held.value.integer = integer;
    }
    void holdDouble(double real) {
        held.type = script::kExprDouble;
        held.value.real = real;
    }
    void holdTime(std::int64_t time) {
        held.type = script::kExprTime;
        held.value.time = time;
    }
};

// A number of the arithmetic: a 32-bit long or a double.
struct Number {
    bool isDouble;
    std::int32_t whole;
    double real;

    double asDouble() const { return isDouble ? real : whole; }
};

// A comparison operand's value kept out of reach of the other operand's evaluation: numbers,
// truth values and times in place, texts copied to the heap (as strings). Filled by
// EvalCore::takeOperand; release frees the copy.
struct OperandCopy {
    ExprNode local;
    ExprNode* heap;
    bool present; // false: the state had no result

    const ExprNode* get() const { return heap != nullptr ? heap : present ? &local : nullptr; }
    void release() {
        if (heap != nullptr)
            freeHeap();
    }
    void freeHeap();
};

class EvalCore {
public:
    EvalCore(EvalState* state, bool eager) : m_state(state), m_eager(eager) {}

    EvalState* state() const { return m_state; }
    bool eager() const { return m_eager; }

    // Keeps the value just put into value: set into the state at once by an eager core; else held
    // as the setter would store it, with the state's own result node made where the setter would
    // make it, so that running out of memory shows at the same node.
    int keep(Value& value) {
        if (m_eager)
            return settle(value);
        if (value.held.type == script::kExprBool)
            value.held.value.integer = value.held.value.integer != 0 ? 1 : 0;
        if (m_state->ownedResult == nullptr)
            return makeOwned();
        return script::kExprOk;
    }
    // Sets a held value into the state: 0, or the setter's code.
    int settle(Value& value);
    // The value of a number, truth-value or time node.
    int literal(const ExprNode* node, Value& value) {
        switch (node->type) {
        case script::kExprDouble:
            value.holdDouble(node->value.real);
            break;
        case script::kExprTime:
            value.holdTime(node->value.time);
            break;
        default:
            value.holdInteger(node->type, node->value.integer);
            break;
        }
        return keep(value);
    }
    // The value of a node that stands in the state: a literal text, a name (through the resolver)
    // or a function name; -1 for the null value and for a missing node.
    int leaf(const ExprNode* node, Value& value) {
        m_state->result = nullptr;
        value.held.type = 0;
        if (node == nullptr)
            return -1;
        switch (node->type) {
        case script::kExprString:
            return m_state->setResultString(m_state, node->text(), 0);
        case script::kExprName:
            return m_state->resolveName != nullptr ? m_state->resolveName(m_state, node->text())
                                                   : script::kExprUnregisteredVariable;
        case script::kExprFuncName:
            return m_state->setResultFuncName(m_state, node->text());
        default:
            return -1;
        }
    }
    // The trace line and the error report that follow a node: 0, or the code.
    int finish(const ExprNode* node, int code, Value& value);
    // finish after a node that gave a value. While nothing is traced it has nothing to do; the
    // value is then held by a core that is not eager, and settling it cannot fail.
    void finished(const ExprNode* node, Value& value) {
        if (expr_trace_on())
            finish(node, script::kExprOk, value);
    }
    int holdBool(bool truth, Value& value) {
        value.holdInteger(script::kExprBool, truth ? 1 : 0);
        return keep(value);
    }
    // The truth rule of ||, && and !: a boolean stays, anything else becomes one by its value.
    int toBool(Value& value, bool& truth) {
        if (value.inState())
            return stateToBool(value, truth);
        if (value.held.type == script::kExprBool) {
            truth = value.held.value.integer != 0;
            return script::kExprOk;
        }
        truth = expr_double_of(value.held) != 0.0;
        return holdBool(truth, value);
    }
    // The number rule of the arithmetic.
    int toNumber(const Value& value, Number& number) {
        if (!value.inState())
            return nodeToNumber(value.held, number);
        // A string in the state reads its substituted text.
        const ExprNode* result = m_state->result;
        if (result == nullptr || result->type == script::kExprString)
            return stringToNumber(number);
        return nodeToNumber(*result, number);
    }
    // a op b into a and value.
    [[gnu::always_inline]] int applyArithmetic(int type, Number& a, const Number& b, Value& value) {
        const int code = arithmetic(type, a, b);
        if (code != script::kExprOk)
            return code;
        if (a.isDouble)
            value.holdDouble(a.real);
        else
            value.holdInteger(script::kExprLong, a.whole);
        return keep(value);
    }
    // The sign (kExprPlus or kExprMinus) applied to the operand's value.
    int sign(int type, Value& value);
    // Copies the value for a comparison: 0 (nothing present when the state has no result), or
    // 1000 when the copy cannot be made.
    int takeOperand(const Value& value, OperandCopy& copy) const {
        copy.heap = nullptr;
        if (value.inState())
            return takeStateOperand(copy);
        // Field by field, each read as it was written: a whole-node copy would wait for the
        // narrower stores of the value just held.
        const ExprNode& held = value.held;
        copy.local.type = held.type;
        if (held.type == script::kExprDouble || held.type == script::kExprTime) {
            copy.local.value = held.value;
        } else {
            copy.local.value.time = 0;
            copy.local.value.integer = held.value.integer;
        }
        copy.local.first = copy.local.second = nullptr;
        copy.present = true;
        return script::kExprOk;
    }
    // The comparison of the type over the two copies into value.
    [[gnu::always_inline]] int compare(int type, const OperandCopy& first,
                                       const OperandCopy& second, Value& value) {
        // Numbers, truth values and times in place are read as the standard readers read them.
        if (m_eager || !first.present || !second.present || first.heap != nullptr ||
            second.heap != nullptr)
            return compareCopies(type, first, second, value);
        const ExprNode& a = first.local;
        const ExprNode& b = second.local;
        if (a.type == script::kExprBool && b.type == script::kExprBool)
            return holdBool(compare_truths(a.value.integer != 0, b.value.integer != 0, type),
                            value);
        // Integers and truth values are whole numbers: compared as longs.
        if (is_whole(a.type) && is_whole(b.type))
            return holdBool(compare_longs(a.value.integer, b.value.integer, compare_kind(type)),
                            value);
        return holdBool(compare_numbers(expr_long_of(a), expr_long_of(b), expr_double_of(a),
                                        expr_double_of(b), compare_kind(type)),
                        value);
    }
    // The handler of a call with count arguments; null when there is none (or more than three).
    CondFuncHandler handlerOf(const ExprNode* call, int count) const;
    // The copy of the argument's value the handler gets: 0, or the argument's error code.
    int copyArgument(const Value& value, int index, ExprNode*& copy) const;
    // Calls the handler with the copies (freed afterwards) and takes its result.
    int invoke(const ExprNode* call, CondFuncHandler handler, int count, ExprNode* const* copies,
               Value& value);

    // The kind of comparison expr_numcompare makes for a comparison node's type.
    static int compare_kind(int type) {
        switch (type) {
        case script::kExprGreater:
            return 1;
        case script::kExprLess:
            return 2;
        case script::kExprGreaterEqual:
            return 3;
        case script::kExprLessEqual:
            return 4;
        case script::kExprNotEqual:
            return 5;
        default:
            return 0;
        }
    }
    // The comparison of the kind of two numbers read as longs (a, b) and as doubles (x, y):
    // whole numbers compare as longs, others as doubles.
    static bool compare_numbers(std::int32_t a, std::int32_t b, double x, double y, int kind) {
        if (x == static_cast<double>(a) && y == static_cast<double>(b))
            return compare_longs(a, b, kind);
        switch (kind) {
        case 0:
            return x == y;
        case 1:
            return x > y;
        case 2:
            return x < y;
        case 3:
            return x >= y;
        case 4:
            return x <= y;
        default:
            return x != y;
        }
    }
    // The comparison of the kind of two longs.
    static bool compare_longs(std::int32_t a, std::int32_t b, int kind) {
        switch (kind) {
        case 0:
            return a == b;
        case 1:
            return a > b;
        case 2:
            return a < b;
        case 3:
            return a >= b;
        case 4:
            return a <= b;
        default:
            return a != b;
        }
    }

private:
    static bool is_whole(int type) {
        return type == script::kExprInt || type == script::kExprLong || type == script::kExprBool;
    }
    static bool compare_truths(bool a, bool b, int type) {
        switch (type) {
        case script::kExprEqual:
            return a == b;
        case script::kExprNotEqual:
            return a != b;
        case script::kExprGreater:
            return a && !b;
        case script::kExprGreaterEqual:
            return a == b || a;
        case script::kExprLess:
            return !a && b;
        default:
            return a == b || b;
        }
    }
    static int nodeToNumber(const ExprNode& node, Number& number) {
        switch (node.type) {
        case script::kExprInt:
        case script::kExprLong:
            number = {false, node.value.integer, 0.0};
            return script::kExprOk;
        case script::kExprDouble:
            number = {true, 0, node.value.real};
            return script::kExprOk;
        case script::kExprBool:
            return script::kExprBooleanArithmetic;
        default:
            return script::kExprInvalidArgument;
        }
    }
    // a op b into a: 0, or the error (a division by zero, a type that is no arithmetic).
    [[gnu::always_inline]] static int arithmetic(int type, Number& a, const Number& b) {
        const bool real = a.isDouble || b.isDouble;
        const auto wrap = [](std::int64_t whole) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
        };
        switch (type) {
        case script::kExprAdd:
            a = real ? Number{true, 0, a.asDouble() + b.asDouble()}
                     : Number{false, wrap(std::int64_t{a.whole} + b.whole), 0.0};
            break;
        case script::kExprSub:
            a = real ? Number{true, 0, a.asDouble() - b.asDouble()}
                     : Number{false, wrap(std::int64_t{a.whole} - b.whole), 0.0};
            break;
        case script::kExprMul:
            a = real ? Number{true, 0, a.asDouble() * b.asDouble()}
                     : Number{false, wrap(std::int64_t{a.whole} * b.whole), 0.0};
            break;
        case script::kExprDiv: {
            if (b.asDouble() == 0.0)
                return script::kExprDivisionByZero;
            if (real) {
                a = Number{true, 0, a.asDouble() / b.asDouble()};
                break;
            }
            // In 32 bits but for the one quotient they cannot hold, INT32_MIN / -1.
            if (b.whole == -1 && a.whole == INT32_MIN) {
                a = Number{true, 0, -static_cast<double>(a.whole)};
                break;
            }
            const std::int32_t quotient = a.whole / b.whole;
            if (quotient * b.whole == a.whole)
                a = Number{false, quotient, 0.0};
            else
                a = Number{true, 0, static_cast<double>(a.whole) / b.whole};
            break;
        }
        case script::kExprMod: {
            const std::int32_t dividend = a.isDouble ? expr_trunc32(a.real) : a.whole;
            const std::int32_t divisor = b.isDouble ? expr_trunc32(b.real) : b.whole;
            if (divisor == 0)
                return script::kExprDivisionByZero;
            // x % -1 is 0, computed without the 32-bit division, which INT32_MIN % -1 overflows.
            a = Number{false, divisor == -1 ? 0 : dividend % divisor, 0.0};
            break;
        }
        default:
            return script::kExprWrongOperator;
        }
        return script::kExprOk;
    }
    int stateToBool(Value& value, bool& truth);
    // The number of the state's result when it is a string or missing.
    int stringToNumber(Number& number);
    int takeStateOperand(OperandCopy& copy) const;
    int compareCopies(int type, const OperandCopy& first, const OperandCopy& second, Value& value);
    int makeOwned();

    EvalState* const m_state;
    const bool m_eager;
};
