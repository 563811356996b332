#include "script/expr_program.h"

#include "script/expr_error.h"
#include "script/expr_eval.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace script;

static_assert(sizeof(ExprNode) == 4 * sizeof(std::uint64_t), "a node is checked as four words");

namespace {

// What a step does. The program's steps follow the walk: a node's operands first, each turned at
// once into what its operator keeps of it (a number, a truth value, a copy). An operand that is a
// leaf (a text, name, function name or null value) is evaluated by the step that takes it, and a
// number literal that is an operand of kToNumber, kApply or kCompare is read by that step itself
// (the step's source and operand). What a comparison or a chain of || or && does with an
// operand's value (Then) is done by the step that made the value, where it can (the step's
// then), else by a step of its own (kTake).
enum Op : std::uint8_t {
    kLiteral,  // a number, truth-value or time node
    kLeaf,     // a text, name, function name or null-value node, or a missing node
    kWrong,    // a node of no known type
    kToNumber, // the first operand of an arithmetic chain, onto the number stack
    kApply,    // an arithmetic operator with its second operand; count 1 ends the chain
    kCompare,  // a comparison with its second operand
    kTake,     // the holder's then, for the value made before
    kChainEnd, // the end of a chain of || or &&, its nodes from m_chains[extra]
    kNot,
    kSign,
    kCallBegin, // a call of count arguments: its handler onto the call stack
    kArgument,  // the call's argument number count
    kCall,      // the call of count arguments
};

// What a holder does with an operand's value after it was made.
enum Then : std::uint8_t {
    kThenNothing,
    kThenCopyFirst, // the first operand of a comparison, onto the copy stack
    kThenTest,      // an operand of a chain of || or &&; when it decides, on to step extra, the
                    // chain having count nodes
    kThenLastTest,  // the last operand of such a chain of count nodes
};

// The steps that can do their holder's then: they finish their node, and leave their extra and
// count free for a test's (an arithmetic step and a call keep their count, so they only copy).
bool can_take(Op op, Then then) {
    switch (op) {
    case kLiteral:
    case kLeaf:
    case kCompare:
    case kNot:
    case kSign:
        return true;
    case kApply:
    case kCall:
        return then == kThenCopyFirst;
    default:
        return false;
    }
}

// Where a step's operand comes from.
enum Source : std::uint8_t {
    kFromValue,   // the steps before it
    kFromLiteral, // a number literal the step reads
    kFromLeaf,    // a leaf the step evaluates first
};

// Entries each working stack of a program may need: numbers of nested arithmetic chains, copies
// of nested comparisons, calls nested in arguments.
constexpr int kStackSlots = 16;
// Trees of fewer nodes gain less from a program than finding and checking it costs: they are
// walked.
constexpr std::size_t kFewestNodes = 8;

void copy_bytes(const ExprNode* node, std::uint64_t (&bytes)[4]) {
    std::memcpy(bytes, node, sizeof bytes);
}

std::uint64_t word(const ExprNode* node, std::size_t i) {
    std::uint64_t value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(node) + 8 * i, sizeof value);
    return value;
}

// Sixteen bytes as one value, so that a node is compared in two loads of each side.
using Half = std::uint64_t __attribute__((vector_size(16)));

Half half(const void* bytes, std::size_t i) {
    Half value;
    std::memcpy(&value, static_cast<const unsigned char*>(bytes) + 16 * i, sizeof value);
    return value;
}

bool same_bytes(const ExprNode* node, const std::uint64_t (&bytes)[4]) {
    const Half differ = (half(node, 0) ^ half(bytes, 0)) | (half(node, 1) ^ half(bytes, 1));
    return (differ[0] | differ[1]) == 0;
}

bool is_arithmetic(int type) {
    return type >= kExprAdd && type <= kExprMod;
}

bool is_leaf(int type) {
    return type == kExprString || type == kExprName || type == kExprFuncName || type == kExprNull;
}

struct CallFrame {
    CondFuncHandler handler;
    ExprNode* copies[3];
};

} // namespace

// Lays a tree out as the walk goes over it.
class ExprProgramBuilder {
public:
    explicit ExprProgramBuilder(ExprProgram& program) : m_program(program) {}

    // The steps of a node the walk evaluates one level below the holder's evaluation at depth;
    // false when the tree is too deep or needs more working stack than a program has.
    bool child(const ExprNode* node, std::int32_t holder, int depth);

private:
    std::int32_t frame(const ExprNode* node, std::int32_t holder) {
        m_program.m_frames.push_back({node, holder});
        return static_cast<std::int32_t>(m_program.m_frames.size() - 1);
    }
    void check(const ExprNode* node) {
        ExprProgram::Check check{node, {}};
        copy_bytes(node, check.bytes);
        m_program.m_checks.push_back(check);
    }
    // A step, taking the operand left for it, if any.
    void step(Op op, std::int32_t frame, int depth, std::int32_t extra = 0, std::int32_t count = 0,
              Then then = kThenNothing) {
        const ExprNode* operandNode = m_pendingFrame >= 0 ? frameNode(m_pendingFrame) : nullptr;
        m_program.m_steps.push_back({frameNode(frame), operandNode, frame, depth, extra, count,
                                     m_pendingFrame, op, m_pending, then});
        m_pending = kFromValue;
        m_pendingFrame = -1;
    }
    // The then of the holder at frame for its operand's value just made: done by the step that
    // made it when it can, else by a step of its own. The position of the step that does it.
    std::size_t take(Then then, std::int32_t frame, int depth, std::int32_t extra = 0,
                     std::int32_t count = 0) {
        std::vector<ExprProgram::Step>& steps = m_program.m_steps;
        if (m_pending == kFromValue && !steps.empty()) {
            ExprProgram::Step& last = steps.back();
            if (last.then == kThenNothing && can_take(static_cast<Op>(last.op), then)) {
                last.then = then;
                if (then != kThenCopyFirst) {
                    last.extra = extra;
                    last.count = count;
                }
                return steps.size() - 1;
            }
        }
        step(kTake, frame, depth, extra, count, then);
        return steps.size() - 1;
    }
    const ExprNode* frameNode(std::int32_t frame) const {
        return m_program.m_frames[static_cast<std::size_t>(frame)].node;
    }
    // The value of a node one level below its holder at depth for the step that follows: a leaf
    // is left for that step to evaluate, anything else gets its steps. False as child.
    bool value(const ExprNode* node, std::int32_t holder, int depth) {
        if (node == nullptr || !is_leaf(node->type))
            return child(node, holder, depth);
        return leave(kFromLeaf, node, holder, depth);
    }
    // value for a step that takes a number (kToNumber, kApply, kCompare): it also reads a number
    // literal itself.
    bool number(const ExprNode* node, std::int32_t holder, int depth) {
        if (node == nullptr || (node->type != kExprLong && node->type != kExprDouble))
            return value(node, holder, depth);
        return leave(kFromLiteral, node, holder, depth);
    }
    bool leave(Source source, const ExprNode* node, std::int32_t holder, int depth) {
        if (depth + 1 > kExprMaxNesting)
            return false;
        m_program.m_depth = std::max(m_program.m_depth, depth + 1);
        check(node);
        m_pending = source;
        m_pendingFrame = frame(node, holder);
        return true;
    }
    // One more entry on a working stack; false when it would not fit.
    static bool grow(int& used) { return ++used <= kStackSlots; }

    bool arithmeticChain(const ExprNode* top, std::int32_t at, int depth);
    bool logicalChain(const ExprNode* top, std::int32_t at, int depth);
    bool comparison(const ExprNode* node, std::int32_t at, int depth);
    bool call(const ExprNode* node, std::int32_t at, int depth);

    ExprProgram& m_program;
    // The operand the next step evaluates itself.
    Source m_pending = kFromValue;
    std::int32_t m_pendingFrame = -1;
    int m_numbers = 0;
    int m_copies = 0;
    int m_calls = 0;
};

bool ExprProgramBuilder::child(const ExprNode* node, std::int32_t holder, int depth) {
    ++depth;
    if (depth > kExprMaxNesting)
        return false;
    m_program.m_depth = std::max(m_program.m_depth, depth);
    const std::int32_t at = frame(node, holder);
    if (node == nullptr) {
        step(kLeaf, at, depth);
        return true;
    }
    check(node);
    switch (node->type) {
    case kExprInt:
    case kExprLong:
    case kExprBool:
    case kExprDouble:
    case kExprTime:
        step(kLiteral, at, depth);
        return true;
    case kExprString:
    case kExprName:
    case kExprFuncName:
    case kExprNull:
        step(kLeaf, at, depth);
        return true;
    case kExprOr:
    case kExprAnd:
        return logicalChain(node, at, depth);
    case kExprNot:
        if (!value(node->first, at, depth))
            return false;
        step(kNot, at, depth);
        return true;
    case kExprPlus:
    case kExprMinus:
        if (!value(node->first, at, depth))
            return false;
        step(kSign, at, depth);
        return true;
    case kExprCall:
        return call(node, at, depth);
    default:
        if (is_arithmetic(node->type))
            return arithmeticChain(node, at, depth);
        if (node->type >= kExprGreater && node->type <= kExprNotEqual)
            return comparison(node, at, depth);
        step(kWrong, at, depth);
        return true;
    }
}

bool ExprProgramBuilder::arithmeticChain(const ExprNode* top, std::int32_t at, int depth) {
    std::vector<std::pair<const ExprNode*, std::int32_t>> path{{top, at}};
    for (const ExprNode* node = top->first; node != nullptr && is_arithmetic(node->type);
         node = node->first) {
        check(node);
        path.emplace_back(node, frame(node, path.back().second));
    }
    if (!number(path.back().first->first, path.back().second, depth))
        return false;
    step(kToNumber, path.back().second, depth);
    if (!grow(m_numbers))
        return false;
    for (std::size_t i = path.size(); i-- > 0;) {
        if (!number(path[i].first->second, path[i].second, depth))
            return false;
        step(kApply, path[i].second, depth, 0, i == 0 ? 1 : 0);
    }
    --m_numbers;
    return true;
}

bool ExprProgramBuilder::logicalChain(const ExprNode* top, std::int32_t at, int depth) {
    std::vector<std::int32_t> chain;
    std::vector<std::size_t> tests;
    for (const ExprNode* node = top;;) {
        const std::int32_t here = chain.empty() ? at : frame(node, chain.back());
        chain.push_back(here);
        const auto count = static_cast<std::int32_t>(chain.size());
        if (!value(node->first, here, depth))
            return false;
        tests.push_back(take(kThenTest, here, depth, 0, count));
        const ExprNode* next = node->second;
        if (next != nullptr && next->type == top->type) {
            check(next);
            node = next;
            continue;
        }
        if (!value(next, here, depth))
            return false;
        take(kThenLastTest, here, depth, 0, count);
        break;
    }
    const auto end = static_cast<std::int32_t>(m_program.m_steps.size());
    for (const std::size_t test : tests)
        m_program.m_steps[test].extra = end;
    const auto first = static_cast<std::int32_t>(m_program.m_chains.size());
    m_program.m_chains.insert(m_program.m_chains.end(), chain.begin(), chain.end());
    step(kChainEnd, at, depth, first);
    return true;
}

bool ExprProgramBuilder::comparison(const ExprNode* node, std::int32_t at, int depth) {
    if (!value(node->first, at, depth))
        return false;
    take(kThenCopyFirst, at, depth);
    if (!grow(m_copies) || !grow(m_copies))
        return false;
    if (!number(node->second, at, depth))
        return false;
    step(kCompare, at, depth);
    m_copies -= 2;
    return true;
}

bool ExprProgramBuilder::call(const ExprNode* node, std::int32_t at, int depth) {
    if (node->first != nullptr)
        check(node->first);
    // The arguments as the walk collects them from the list's links.
    std::vector<const ExprNode*> arguments;
    const ExprNode* link = node->second;
    while (link != nullptr && link->type == kExprNextArg) {
        check(link);
        if (link->first != nullptr)
            arguments.push_back(link->first);
        link = link->second;
    }
    if (link != nullptr)
        arguments.push_back(link);
    const auto count = static_cast<std::int32_t>(arguments.size());
    step(kCallBegin, at, depth, 0, count);
    // With more than three arguments no function is found: nothing follows.
    if (count > 3)
        return true;
    if (!grow(m_calls))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!value(arguments[static_cast<std::size_t>(i)], at, depth))
            return false;
        step(kArgument, at, depth, 0, i);
    }
    step(kCall, at, depth, 0, count);
    --m_calls;
    return true;
}

std::unique_ptr<ExprProgram> ExprProgram::prepare(const ExprNode* tree) {
    try {
        auto program = std::make_unique<ExprProgram>();
        ExprProgramBuilder builder(*program);
        if (tree == nullptr || !builder.child(tree, -1, 0))
            return nullptr;
        return program;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool ExprProgram::matches(const ExprNode* tree) const {
    if (m_checks.front().node != tree)
        return false;
    for (const Check& check : m_checks) {
        if (!same_bytes(check.node, check.bytes))
            return false;
    }
    return true;
}

int ExprProgram::unwind(EvalCore& core, std::int32_t frame, int code, Value& value) const {
    for (std::int32_t at = frame; at >= 0; at = m_frames[static_cast<std::size_t>(at)].holder)
        core.finish(m_frames[static_cast<std::size_t>(at)].node, code, value);
    return code;
}

int ExprProgram::run(EvalCore& core, int& nesting, Value& value) const {
    const int base = nesting;
    Number numbers[kStackSlots];
    OperandCopy copies[kStackSlots];
    CallFrame calls[kStackSlots];
    int numberTop = 0;
    int copyTop = 0;
    int callTop = 0;
    // The number of chain nodes the last test of a chain of || or && went through.
    std::int32_t chainCount = 0;
    const Step* const steps = m_steps.data();
    const std::size_t size = m_steps.size();
    int code = kExprOk;
    std::size_t at = 0;
    // A number literal the step reads itself, as its own step would have made it: the state's
    // result node made when there is none, and a trace line when the trace is on.
    const auto literal = [&](const Step& step, Number& number) -> int {
        const ExprNode* node = step.operandNode;
        if (core.state()->ownedResult == nullptr || expr_trace_on()) {
            const int made = core.literal(node, value);
            if (made != kExprOk)
                return made;
            core.finished(node, value);
        }
        number = node->type == kExprDouble ? Number{true, 0, node->value.real}
                                           : Number{false, node->value.integer, 0.0};
        return kExprOk;
    };
    // The then of the holder (a comparison, or a chain of || or &&) for the value just made: 0 or
    // the error. A test that decides goes on to the chain's end (step extra).
    const auto take = [&](Then then, const ExprNode* holder, std::int32_t extra,
                          std::int32_t count) -> int {
        if (then == kThenCopyFirst)
            return core.takeOperand(value, copies[copyTop++]);
        bool truth = false;
        const int made = core.toBool(value, truth);
        if (made != kExprOk)
            return made;
        if (then == kThenLastTest) {
            chainCount = count;
        } else if (truth == (holder->type == kExprOr)) {
            chainCount = count;
            at = static_cast<std::size_t>(extra) - 1;
        }
        return kExprOk;
    };
    // Ends the run with an error at the frame.
    const auto fail = [&](std::int32_t frame, int error) -> int {
        for (int i = 0; i < copyTop; ++i)
            copies[i].release();
        for (int i = 0; i < callTop; ++i) {
            for (ExprNode* copy : calls[i].copies)
                expr_freenode(copy);
        }
        unwind(core, frame, error, value);
        nesting = base;
        return error;
    };
    for (; at < size; ++at) {
        const Step& step = steps[at];
        const ExprNode* node = step.node;
        if (step.source == kFromLeaf) {
            // The leaf operand, one level below the node, as its own step would evaluate it.
            nesting = base + step.depth + 1;
            code = core.leaf(step.operandNode, value);
            if (code != kExprOk)
                return fail(step.operand, code);
            core.finished(step.operandNode, value);
        }
        // The nesting the walk has while it evaluates the node, for the callbacks.
        nesting = base + step.depth;
        switch (static_cast<Op>(step.op)) {
        case kLiteral:
            code = core.literal(node, value);
            break;
        case kLeaf:
            code = core.leaf(node, value);
            break;
        case kWrong:
            code = kExprWrongOperator;
            break;
        case kToNumber:
            if (step.source == kFromLiteral) {
                code = literal(step, numbers[numberTop]);
                if (code != kExprOk)
                    return fail(step.operand, code);
            } else {
                code = core.toNumber(value, numbers[numberTop]);
                if (code != kExprOk)
                    break;
            }
            ++numberTop;
            continue;
        case kApply: {
            Number second;
            if (step.source == kFromLiteral) {
                code = literal(step, second);
                if (code != kExprOk)
                    return fail(step.operand, code);
            } else {
                code = core.toNumber(value, second);
            }
            if (code == kExprOk)
                code = core.applyArithmetic(node->type, numbers[numberTop - 1], second, value);
            numberTop -= step.count;
            break;
        }
        case kTake:
            code = take(static_cast<Then>(step.then), node, step.extra, step.count);
            if (code != kExprOk)
                break;
            continue;
        case kCompare: {
            OperandCopy& second = copies[copyTop++];
            second.heap = nullptr;
            if (step.source == kFromLiteral) {
                Number unused;
                code = literal(step, unused);
                if (code != kExprOk)
                    return fail(step.operand, code);
                second.local = *step.operandNode;
                second.local.first = second.local.second = nullptr;
                second.present = true;
            } else {
                code = core.takeOperand(value, second);
            }
            if (code == kExprOk)
                code = core.compare(node->type, copies[copyTop - 2], second, value);
            copies[--copyTop].release();
            copies[--copyTop].release();
            break;
        }
        case kChainEnd:
            if (expr_trace_on()) {
                const std::int32_t* chain = &m_chains[static_cast<std::size_t>(step.extra)];
                for (std::int32_t i = chainCount; i-- > 1;)
                    core.finish(m_frames[static_cast<std::size_t>(chain[i])].node, kExprOk, value);
                core.finish(node, kExprOk, value);
            }
            continue;
        case kNot: {
            bool truth = false;
            code = core.toBool(value, truth);
            if (code == kExprOk)
                code = core.holdBool(!truth, value);
            break;
        }
        case kSign:
            code = core.sign(node->type, value);
            break;
        case kCallBegin: {
            CallFrame& call = calls[callTop];
            call.handler = core.handlerOf(node, step.count);
            if (call.handler == nullptr) {
                code = kExprUnknownFunction;
                break;
            }
            call.copies[0] = call.copies[1] = call.copies[2] = nullptr;
            ++callTop;
            continue;
        }
        case kArgument:
            code = core.copyArgument(value, step.count, calls[callTop - 1].copies[step.count]);
            if (code != kExprOk)
                break;
            continue;
        case kCall: {
            CallFrame& call = calls[--callTop];
            code = core.invoke(node, call.handler, step.count, call.copies, value);
            break;
        }
        }
        if (code != kExprOk)
            break;
        core.finished(node, value);
        if (step.then != kThenNothing) {
            // The holder's then, at the holder's nesting.
            nesting = base + step.depth - 1;
            const std::int32_t holder = m_frames[static_cast<std::size_t>(step.frame)].holder;
            code = take(static_cast<Then>(step.then),
                        m_frames[static_cast<std::size_t>(holder)].node, step.extra, step.count);
            if (code != kExprOk)
                return fail(holder, code);
        }
    }
    if (code != kExprOk)
        return fail(steps[at].frame, code);
    nesting = base;
    return kExprOk;
}

ExprProgramCache::Lease ExprProgramCache::find(const ExprNode* tree) {
    const auto address = reinterpret_cast<std::uintptr_t>(tree);
    Slot& slot = m_slots[(address >> 4 ^ address >> 10) % kSlots];
    if (slot.tree == tree) {
        if (slot.program != nullptr && slot.program->matches(tree))
            return Lease(slot.program.get(), &slot.users);
        // A tree without a program is walked while its top node keeps its type.
        if (slot.failed && word(tree, 0) == slot.top[0])
            return Lease();
    }
    // A slot whose program runs keeps it.
    if (slot.users > 0)
        return Lease();
    const bool seen = slot.tree == tree && same_bytes(tree, slot.top);
    if (!seen || slot.program != nullptr) {
        slot.tree = tree;
        copy_bytes(tree, slot.top);
        slot.program.reset();
        slot.failed = false;
        return Lease();
    }
    slot.program = ExprProgram::prepare(tree);
    if (slot.program != nullptr && slot.program->m_checks.size() < kFewestNodes)
        slot.program.reset();
    slot.failed = slot.program == nullptr;
    return slot.failed ? Lease() : Lease(slot.program.get(), &slot.users);
}
