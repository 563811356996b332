/*
 * Carries out evaluation steps on a result that lives in one of two places: held in a Value, or in
 * the state's result when the held type is 0. settle moves a held result into the state through
 * its setters. Since the state has one result, operands and arguments are copied out with
 * takeStateOperand and copyArgument before the next evaluation replaces it; compareCopies and
 * invoke then work on the copies.
 */
#include "script/expr_eval_core.h"

#include "base/error_log.h"
#include "base/number_text.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/expr_eval_values.h"

#include <cstdlib>

using namespace script;

namespace {

// The count selects the signature the handler is cast back to, so it must be the one the handler
// was written for. Counts above three must not come here; handlerOf gives no handler for them.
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

} // namespace

void OperandCopy::freeHeap() {
    expr_freenode(heap);
    heap = nullptr;
}

int EvalCore::makeOwned() {
    m_state->ownedResult = expr_newlong(0);
    return m_state->ownedResult != nullptr ? kExprOk : kExprOutOfMemory;
}

// The held type is cleared afterwards, even if the setter failed, so a second call does nothing.
// Types not listed are taken as times, so a text must not be held.
int EvalCore::settle(Value& value) {
    const ExprNode& held = value.held;
    int code = kExprOk;
    switch (held.type) {
    case 0:
        return kExprOk;
    case kExprInt:
        code = m_state->setResultInt(m_state, held.value.integer);
        break;
    case kExprLong:
        code = m_state->setResultLong(m_state, held.value.integer);
        break;
    case kExprDouble:
        code = m_state->setResultDouble(m_state, held.value.real);
        break;
    case kExprBool:
        code = m_state->setResultBool(m_state, held.value.integer);
        break;
    default:
        code = m_state->setResultTime(m_state, held.value.time);
        break;
    }
    value.held.type = 0;
    return code;
}

int EvalCore::finish(const ExprNode* node, int code, Value& value) {
    if (expr_trace_on()) {
        // The trace prints the state's result, so a held value has to be moved there first; an
        // error from that is traced and reported like the node's own.
        if (code == kExprOk)
            code = settle(value);
        expr_tracelog(node, code, code == kExprOk ? m_state->result : nullptr);
    }
    if (code != kExprOk)
        expr_reporterror(node, code);
    return code;
}

int EvalCore::stateToBool(Value& value, bool& truth) {
    const ExprNode* result = m_state->result;
    if (result == nullptr)
        return kExprOutOfMemory;
    if (result->type == kExprBool) {
        truth = result->value.integer != 0;
        return kExprOk;
    }
    // Compares with zero without truncating, so a getDouble of 0.5 is true here but false in
    // expr_truth.
    truth = m_state->getDouble(m_state, result) != 0.0;
    return holdBool(truth, value);
}

int EvalCore::stringToNumber(Number& number) {
    const ExprNode* result = m_state->result;
    if (result == nullptr)
        return kExprInvalidArgument;
    char* text = m_state->stringValue(m_state, result);
    if (text == nullptr)
        return kExprInvalidArgument;
    const char* digits = *text == '"' ? text + 1 : text;
    const long long whole = std::strtoll(digits, nullptr, 10);
    const double real = locale_atof(digits);
    // An integer only if both readings agree and fit 32 bits: "12" does, "12.5" reads as 12 and
    // 12.5 and stays real, "3000000000" is out of range and stays real.
    if (static_cast<double>(whole) == real && whole >= INT32_MIN && whole <= INT32_MAX)
        number = {false, static_cast<std::int32_t>(whole), 0.0};
    else
        number = {true, 0, real};
    m_state->stringFree(m_state, text);
    return kExprOk;
}

int EvalCore::sign(int type, Value& value) {
    const ExprNode* operand = value.inState() ? m_state->result : &value.held;
    if (operand == nullptr)
        return kExprInvalidArgument;
    const int operandType = operand->type;
    if (operandType != kExprInt && operandType != kExprLong && operandType != kExprDouble)
        return kExprBooleanArithmetic;
    if (type == kExprPlus)
        return kExprOk;
    if (operandType == kExprDouble) {
        value.holdDouble(-operand->value.real);
    } else {
        // Subtracts unsigned, because negating the smallest integer would overflow; -2147483648
        // stays itself, and 5 becomes -5.
        const auto negated =
            static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(operand->value.integer));
        value.holdInteger(operandType, negated);
    }
    return keep(value);
}

int EvalCore::takeStateOperand(OperandCopy& copy) const {
    // A missing result is no error yet: the operand stays absent, and compareCopies later gives
    // 1050 for it.
    copy.present = false;
    const ExprNode* result = m_state->result;
    if (result == nullptr)
        return kExprOk;
    if (ExprNode::isTextType(result->type)) {
        copy.heap = expr_copyvalue(result);
        return copy.heap != nullptr ? kExprOk : kExprOutOfMemory;
    }
    copy.local.type = result->type;
    copy.local.value = result->value;
    copy.local.first = nullptr;
    copy.local.second = nullptr;
    copy.present = true;
    return kExprOk;
}

int EvalCore::compareCopies(int type, const OperandCopy& first, const OperandCopy& second,
                            Value& value) {
    const ExprNode* a = first.get();
    const ExprNode* b = second.get();
    value.held.type = 0;
    if (a != nullptr && b != nullptr && a->type == kExprBool && b->type == kExprBool)
        return holdBool(compare_truths(a->value.integer != 0, b->value.integer != 0, type), value);
    const int kind = compare_kind(type);
    // Copies of texts are strings, which read their substituted text through the state.
    if (!m_eager && a != nullptr && b != nullptr && a->type != kExprString &&
        b->type != kExprString)
        return holdBool(compare_numbers(expr_long_of(*a), expr_long_of(*b), expr_double_of(*a),
                                        expr_double_of(*b), kind),
                        value);
    // Also taken when the state's number services were replaced, so that its own getters read the
    // operands.
    return expr_numcompare(m_state, a, b, kind);
}

CondFuncHandler EvalCore::handlerOf(const ExprNode* call, int count) const {
    condfunc_register_builtins();
    const char* name = call->first != nullptr ? call->first->text() : nullptr;
    const int index = name != nullptr ? condfunc_lookup(name, count) : -1;
    return count <= 3 ? condfunc_handler(index) : nullptr;
}

int EvalCore::copyArgument(const Value& value, int index, ExprNode*& copy) const {
    const ExprNode* argument = value.inState() ? m_state->result : &value.held;
    copy = argument != nullptr ? expr_copyvalue(argument) : nullptr;
    // Relies on the three argument codes being consecutive: index 0 gives 1055, index 2 gives
    // 1057. A missing argument and a failed copy look alike.
    return copy != nullptr ? kExprOk : kExprArgument1 + index;
}

int EvalCore::invoke(const ExprNode* call, CondFuncHandler handler, int count,
                     ExprNode* const* copies, Value& value) {
    value.held.type = 0;
    // Cleared so that the last argument's result cannot pass for the function's.
    m_state->result = nullptr;
    int code = kExprOk;
    // Catching everything here lets the loop below free the copies, which this method owns, after
    // an exception too.
    try {
        code = call_handler(m_state, handler, count, copies);
    } catch (...) {
        errplog(1116 + count, "Unhandled Exception in %s()", call->first->text());
        code = kExprOutOfMemory;
    }
    const ExprNode* result = m_state->result;
    if (code == kExprOk && result != nullptr && result->type == kExprInt) {
        value.holdInteger(kExprLong, result->value.integer);
        code = keep(value);
    }
    for (int i = 0; i < count; ++i)
        expr_freenode(copies[i]);
    return code;
}

int expr_numcompare(EvalState* state, const ExprNode* first, const ExprNode* second, int kind) {
    if (first == nullptr || second == nullptr) {
        state->setResultBool(state, 0);
        return kExprInvalidArgument;
    }
    // All four readings come before the result is set, so setting it cannot disturb an operand
    // still to be read.
    const std::int32_t a = state->getLong(state, first);
    const std::int32_t b = state->getLong(state, second);
    const double x = state->getDouble(state, first);
    const double y = state->getDouble(state, second);
    return state->setResultBool(state, EvalCore::compare_numbers(a, b, x, y, kind) ? 1 : 0);
}
