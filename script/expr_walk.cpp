/*
 * Evaluates an expression tree by recursion. expr_walk enters Walk::child, which checks the depth
 * and hands the node to evaluate; that picks a method by node type and passes the outcome to
 * EvalCore::finish. Those methods call child again for their operands. All operands arrive in the
 * one Value the caller supplied, so each must be moved out (toNumber, toBool, takeOperand,
 * copyArgument) before the next child call overwrites it.
 */
#include "script/expr_walk.h"

#include "script/expr_error.h"
#include "script/expr_eval.h"

#include <vector>

using namespace script;

namespace {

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
        // With 16 inline slots, index 15 is the last one on the stack and index 16 is m_more[0].
        return i < kInline ? m_inline[i] : m_more[i - kInline];
    }

private:
    static constexpr std::size_t kInline = 16;
    const ExprNode* m_inline[kInline];
    std::vector<const ExprNode*> m_more;
    std::size_t m_size = 0;
};

bool is_arithmetic(int type) {
    // Relies on the arithmetic node types being numbered without gaps from kExprAdd to kExprMod.
    return type >= kExprAdd && type <= kExprMod;
}

// The argument nodes of a call's list.
void collect_arguments(const ExprNode* list, NodePath& arguments) {
    // A link holds an argument in first and the rest of the list in second; the node that is no
    // link is the last argument. NextArg(a, NextArg(b, c)) gives a, b, c, and a null first adds
    // nothing to the count.
    const ExprNode* link = list;
    while (link != nullptr && link->type == kExprNextArg) {
        if (link->first != nullptr)
            arguments.push(link->first);
        link = link->second;
    }
    if (link != nullptr)
        arguments.push(link);
}

class Walk {
public:
    Walk(EvalCore& core, int& nesting) : m_core(core), m_nesting(nesting) {}

    // The node's value one level deeper: 0, or an error code (reported at every level it
    // passes).
    int child(const ExprNode* node, Value& value);

private:
    int evaluate(const ExprNode* node, Value& value);
    int arithmeticChain(const ExprNode* top, Value& value);
    int logicalChain(const ExprNode* top, Value& value);
    int negation(const ExprNode* node, Value& value);
    int comparison(const ExprNode* node, Value& value);
    int call(const ExprNode* node, Value& value);

    EvalCore& m_core;
    int& m_nesting;
};

int Walk::child(const ExprNode* node, Value& value) {
    value.held.type = 0;
    // Tested before the count goes up, so at most kExprMaxNesting levels are open at once. The
    // node never reaches finish, hence the trace and report here.
    if (m_nesting >= kExprMaxNesting) {
        m_core.state()->result = nullptr;
        if (expr_trace_on())
            expr_tracelog(node, kExprOutOfMemory, nullptr);
        expr_reporterror(node, kExprOutOfMemory);
        return kExprOutOfMemory;
    }
    // A number or truth value is its own result; while nothing is traced it needs no more.
    if (node != nullptr && !expr_trace_on() &&
        (node->type == kExprLong || node->type == kExprDouble || node->type == kExprBool)) {
        const int code = m_core.literal(node, value);
        // This shortcut bypasses finish, so a failure has to be reported here.
        if (code != kExprOk)
            expr_reporterror(node, code);
        return code;
    }
    ++m_nesting;
    const int code = evaluate(node, value);
    --m_nesting;
    return code;
}

// A left-grouped chain of arithmetic operators: the innermost first operand, then each operator
// upwards with its second operand. Every node below the top is traced and reported here.
int Walk::arithmeticChain(const ExprNode* top, Value& value) {
    NodePath path;
    for (const ExprNode* node = top; node != nullptr && is_arithmetic(node->type);
         node = node->first)
        path.push(node);
    // For 10 - 4 + 3 the path is [+, -], so its last entry holds the innermost operand, 10.
    int code = child(path[path.size() - 1]->first, value);
    Number accumulated{};
    if (code == kExprOk)
        code = m_core.toNumber(value, accumulated);
    // Runs from the innermost operator up: 10 - 4 gives 6, then 6 + 3 gives 9. The running total
    // is kept in accumulated because evaluating the second operand overwrites value. After an
    // error no further operand is evaluated, but the loop goes on so that the remaining nodes are
    // finished with the code.
    for (std::size_t i = path.size(); i-- > 0;) {
        const ExprNode* node = path[i];
        if (code == kExprOk) {
            Number second{};
            code = child(node->second, value);
            if (code == kExprOk)
                code = m_core.toNumber(value, second);
            if (code == kExprOk)
                code = m_core.applyArithmetic(node->type, accumulated, second, value);
        }
        // The top node is left to evaluate, which would otherwise finish it a second time.
        if (i > 0)
            m_core.finish(node, code, value);
    }
    return code;
}

// A right-grouped chain of || or of &&: operands from the left until one decides.
int Walk::logicalChain(const ExprNode* top, Value& value) {
    // The truth that settles the chain: true for ||, false for &&.
    const bool deciding = top->type == kExprOr;
    NodePath path;
    int code = kExprOk;
    for (const ExprNode* node = top;;) {
        path.push(node);
        bool truth = false;
        code = child(node->first, value);
        if (code == kExprOk)
            code = m_core.toBool(value, truth);
        // Operands to the right are not evaluated once one fails or decides; value as it stands is
        // the chain's outcome.
        if (code != kExprOk || truth == deciding)
            break;
        const ExprNode* next = node->second;
        // Only the same operator continues the loop: in a || b && c the && node is an ordinary
        // operand, one level deeper.
        if (next != nullptr && next->type == top->type) {
            node = next;
            continue;
        }
        code = child(next, value);
        if (code == kExprOk)
            code = m_core.toBool(value, truth);
        break;
    }
    // Nodes the loop entered below the top all share the outcome and are finished from the
    // innermost up; nodes never reached are not in the path.
    for (std::size_t i = path.size(); i-- > 1;)
        m_core.finish(path[i], code, value);
    return code;
}

int Walk::negation(const ExprNode* node, Value& value) {
    bool truth = false;
    int code = child(node->first, value);
    if (code == kExprOk)
        code = m_core.toBool(value, truth);
    return code == kExprOk ? m_core.holdBool(!truth, value) : code;
}

int Walk::comparison(const ExprNode* node, Value& value) {
    OperandCopy first{};
    OperandCopy second{};
    int code = child(node->first, value);
    if (code == kExprOk)
        code = m_core.takeOperand(value, first);
    if (code == kExprOk)
        code = child(node->second, value);
    if (code == kExprOk)
        code = m_core.takeOperand(value, second);
    if (code == kExprOk)
        code = m_core.compare(node->type, first, second, value);
    // Reached on every path, also when an operand was never taken; both copies start zeroed for
    // that reason.
    first.release();
    second.release();
    return code;
}

int Walk::call(const ExprNode* node, Value& value) {
    NodePath arguments;
    collect_arguments(node->second, arguments);
    const int count = static_cast<int>(arguments.size());
    // Looked up before any argument is evaluated, so an unknown function evaluates none of them.
    const CondFuncHandler handler = m_core.handlerOf(node, count);
    if (handler == nullptr)
        return kExprUnknownFunction;
    // Three slots: the loop below depends on handlerOf giving no handler for a larger count.
    ExprNode* copies[3] = {};
    for (int i = 0; i < count; ++i) {
        int code = child(arguments[static_cast<std::size_t>(i)], value);
        if (code == kExprOk)
            code = m_core.copyArgument(value, i, copies[i]);
        if (code != kExprOk) {
            // If the second argument fails, the copy of the first is still held here and must be
            // freed.
            for (ExprNode* copy : copies)
                expr_freenode(copy);
            return code;
        }
    }
    return m_core.invoke(node, handler, count, copies, value);
}

int Walk::evaluate(const ExprNode* node, Value& value) {
    int code = -1;
    // A null node is treated as kExprNull and goes to leaf, so the default branch can read
    // node->type.
    switch (node != nullptr ? node->type : kExprNull) {
    case kExprInt:
    case kExprLong:
    case kExprBool:
    case kExprDouble:
    case kExprTime:
        code = m_core.literal(node, value);
        break;
    case kExprOr:
    case kExprAnd:
        code = logicalChain(node, value);
        break;
    case kExprNot:
        code = negation(node, value);
        break;
    case kExprCall:
        code = call(node, value);
        break;
    case kExprPlus:
    case kExprMinus:
        code = child(node->first, value);
        if (code == kExprOk)
            code = m_core.sign(node->type, value);
        break;
    case kExprString:
    case kExprName:
    case kExprFuncName:
    case kExprNull:
        code = m_core.leaf(node, value);
        break;
    default:
        if (is_arithmetic(node->type))
            code = arithmeticChain(node, value);
        else if (node->type >= kExprGreater && node->type <= kExprNotEqual)
            code = comparison(node, value);
        else
            code = kExprWrongOperator;
        break;
    }
    // Errors pass through here too, so each level on the way up finishes its own node with the
    // code.
    return m_core.finish(node, code, value);
}

} // namespace

int expr_walk(EvalCore& core, int& nesting, const ExprNode* tree, Value& value) {
    // nesting is the caller's counter, held by reference: a walk started inside another with the
    // same counter continues its depth.
    Walk walk(core, nesting);
    return walk.child(tree, value);
}
