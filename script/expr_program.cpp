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
// once into what its operator keeps of it (a number, a truth value, a copy). A number literal
// that is an operand of kToNumber, kApply or kCompare is read by that step itself (the step's
// operand frame).
enum Op : std::uint8_t {
    kLiteral,   // a number, truth-value or time node
    kLeaf,      // a text, name, function name or null-value node, or a missing node
    kWrong,     // a node of no known type
    kToNumber,  // the first operand of an arithmetic chain, onto the number stack
    kApply,     // an arithmetic operator with its second operand; extra 1 ends the chain
    kCopyFirst, // the first operand of a comparison, onto the copy stack
    kCompare,   // a comparison with its second operand
    kTest,      // an operand of a chain of || or &&; when it decides, on to step extra, the chain
                // having count nodes
    kLastTest,  // the last operand of such a chain of count nodes
    kChainEnd,  // the end of such a chain, its nodes from m_chains[extra]
    kNot,
    kSign,
    kCallBegin, // a call of count arguments: its handler onto the call stack
    kArgument,  // the call's argument number count
    kCall,      // the call of count arguments
};

// Entries each working stack of a program may need: numbers of nested arithmetic chains, copies
// of nested comparisons, calls nested in arguments.
constexpr int kStackSlots = 16;
// Shorter programs save less than finding and checking them costs: their trees are walked.
constexpr std::size_t kShortestProgram = 8;

void copy_bytes(const ExprNode* node, std::uint64_t (&bytes)[4]) {
    std::memcpy(bytes, node, sizeof bytes);
}

std::uint64_t word(const ExprNode* node, std::size_t i) {
    std::uint64_t value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(node) + 8 * i, sizeof value);
    return value;
}

bool same_bytes(const ExprNode* node, const std::uint64_t (&bytes)[4]) {
    return ((word(node, 0) ^ bytes[0]) | (word(node, 1) ^ bytes[1]) | (word(node, 2) ^ bytes[2]) |
            (word(node, 3) ^ bytes[3])) == 0;
}

bool is_arithmetic(int type) {
    return type >= kExprAdd && type <= kExprMod;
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
    void step(Op op, std::int32_t frame, int depth, std::int32_t extra = 0, std::int32_t count = 0,
              std::int32_t operand = -1) {
        m_program.m_steps.push_back({m_program.m_frames[static_cast<std::size_t>(frame)].node,
                                     frame, depth, extra, count, operand, op});
    }
    // The operand's frame when it is a number literal, which the step that takes it reads
    // itself; -1 after the operand's own steps.
    std::int32_t operand(const ExprNode* node, std::int32_t holder, int depth, bool& fits) {
        if (node == nullptr || (node->type != kExprLong && node->type != kExprDouble)) {
            fits = child(node, holder, depth);
            return -1;
        }
        fits = depth + 1 <= kExprMaxNesting;
        m_program.m_depth = std::max(m_program.m_depth, depth + 1);
        check(node);
        return frame(node, holder);
    }
    // One more entry on a working stack; false when it would not fit.
    static bool grow(int& used) { return ++used <= kStackSlots; }

    bool arithmeticChain(const ExprNode* top, std::int32_t at, int depth);
    bool logicalChain(const ExprNode* top, std::int32_t at, int depth);
    bool comparison(const ExprNode* node, std::int32_t at, int depth);
    bool call(const ExprNode* node, std::int32_t at, int depth);

    ExprProgram& m_program;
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
        if (!child(node->first, at, depth))
            return false;
        step(kNot, at, depth);
        return true;
    case kExprPlus:
    case kExprMinus:
        if (!child(node->first, at, depth))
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
    bool fits = true;
    const std::int32_t first = operand(path.back().first->first, path.back().second, depth, fits);
    if (!fits)
        return false;
    step(kToNumber, path.back().second, depth, 0, 0, first);
    if (!grow(m_numbers))
        return false;
    for (std::size_t i = path.size(); i-- > 0;) {
        const std::int32_t second = operand(path[i].first->second, path[i].second, depth, fits);
        if (!fits)
            return false;
        step(kApply, path[i].second, depth, i == 0 ? 1 : 0, 0, second);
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
        if (!child(node->first, here, depth))
            return false;
        tests.push_back(m_program.m_steps.size());
        step(kTest, here, depth, 0, count);
        const ExprNode* next = node->second;
        if (next != nullptr && next->type == top->type) {
            check(next);
            node = next;
            continue;
        }
        if (!child(next, here, depth))
            return false;
        step(kLastTest, here, depth, 0, count);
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
    if (!child(node->first, at, depth))
        return false;
    step(kCopyFirst, at, depth);
    if (!grow(m_copies) || !grow(m_copies))
        return false;
    bool fits = true;
    const std::int32_t second = operand(node->second, at, depth, fits);
    if (!fits)
        return false;
    step(kCompare, at, depth, 0, 0, second);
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
        if (!child(arguments[static_cast<std::size_t>(i)], at, depth))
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
        const ExprNode* node = m_frames[static_cast<std::size_t>(step.operand)].node;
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
            if (step.operand >= 0) {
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
            if (step.operand >= 0) {
                code = literal(step, second);
                if (code != kExprOk)
                    return fail(step.operand, code);
            } else {
                code = core.toNumber(value, second);
            }
            if (code == kExprOk)
                code = core.applyArithmetic(node->type, numbers[numberTop - 1], second, value);
            numberTop -= step.extra;
            break;
        }
        case kCopyFirst:
            code = core.takeOperand(value, copies[copyTop++]);
            if (code != kExprOk)
                break;
            continue;
        case kCompare: {
            OperandCopy& second = copies[copyTop++];
            second.heap = nullptr;
            if (step.operand >= 0) {
                Number unused;
                code = literal(step, unused);
                if (code != kExprOk)
                    return fail(step.operand, code);
                second.local = *m_frames[static_cast<std::size_t>(step.operand)].node;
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
        case kTest: {
            bool truth = false;
            code = core.toBool(value, truth);
            if (code != kExprOk)
                break;
            if (truth == (node->type == kExprOr)) {
                chainCount = step.count;
                at = static_cast<std::size_t>(step.extra) - 1;
            }
            continue;
        }
        case kLastTest: {
            bool truth = false;
            code = core.toBool(value, truth);
            if (code != kExprOk)
                break;
            chainCount = step.count;
            continue;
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
    if (slot.program != nullptr && slot.program->m_steps.size() < kShortestProgram)
        slot.program.reset();
    slot.failed = slot.program == nullptr;
    return slot.failed ? Lease() : Lease(slot.program.get(), &slot.users);
}
