#pragma once
// Prepared programs of expression trees: a tree's evaluation laid out once as a flat list of
// steps, which then runs without walking the tree node by node, with the same results, callbacks,
// trace lines and error reports as the walk (script/expr_eval.cpp). A program remembers every node
// it was prepared from and is used only while all of them are unchanged. Internal to the
// evaluator: programs and their cache belong to one thread.

#include "script/expr_eval_core.h"
#include "script/expr_node.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ExprProgram {
public:
    // The program of the tree; null when it cannot be prepared (memory, or a tree deeper than
    // the evaluation may nest or than the program's working stacks hold).
    static std::unique_ptr<ExprProgram> prepare(const ExprNode* tree);

    // True when every node the program was prepared from still holds what it held then. Nodes are
    // read from the top down, each through a link just found unchanged, so only live nodes of
    // the tree are read.
    bool matches(const ExprNode* tree) const;
    // The nesting levels the walk would reach on the tree.
    int depth() const { return m_depth; }
    // Evaluates as the walk would from the thread's nesting count: 0 and the value, or the error
    // code, reported at the node and every level above it.
    int run(EvalCore& core, int& nesting, Value& value) const;

    // One step of a program: the node it belongs to and that node's frame, the nesting level of
    // that node's evaluation, numbers of its own (a position in the steps or the chains, an
    // argument's number, a count), the operand it evaluates itself first (a number literal or
    // a leaf; source says which, none with kFromValue) with its frame, what it does and what its
    // holder then does with its value (ExprProgramBuilder's operations).
    struct Step {
        const ExprNode* node;
        const ExprNode* operandNode;
        std::int32_t frame;
        std::int32_t depth;
        std::int32_t extra;
        std::int32_t count;
        std::int32_t operand;
        std::uint8_t op;
        std::uint8_t source;
        std::uint8_t then;
    };

private:
    friend class ExprProgramBuilder;
    friend class ExprProgramCache;

    // A node the program was prepared from and its bytes then.
    struct Check {
        const ExprNode* node;
        std::uint64_t bytes[4];
    };
    // A node the evaluation finishes, and the node whose evaluation holds it (-1 for the top):
    // an error is reported at a node and then at each holder above it.
    struct Frame {
        const ExprNode* node;
        std::int32_t holder;
    };

    int unwind(EvalCore& core, std::int32_t frame, int code, Value& value) const;

    std::vector<Check> m_checks;
    std::vector<Frame> m_frames;
    std::vector<Step> m_steps;
    // The frames of each chain of || or &&, top first, where its end step points.
    std::vector<std::int32_t> m_chains;
    int m_depth = 0;
};

// The programs of the trees one thread evaluated lately, by the tree's address. A tree gets its
// program on its second evaluation with its top node unchanged, and keeps it while the program
// matches the tree; a tree of a few nodes gets none. A program in use is never replaced: an
// evaluation nested in another (a named expression) may run while the outer one runs.
class ExprProgramCache {
public:
    class Lease;
    // The tree's program, when it has a matching one.
    Lease find(const ExprNode* tree);

private:
    struct Slot {
        const ExprNode* tree = nullptr;
        std::uint64_t top[4] = {}; // the top node's bytes when it was last seen
        std::unique_ptr<ExprProgram> program;
        bool failed = false; // the tree with this top cannot be prepared
        int users = 0;
    };
    static constexpr std::size_t kSlots = 16;
    std::array<Slot, kSlots> m_slots;
};

// A program in use; empty when there is none.
class ExprProgramCache::Lease {
public:
    Lease() = default;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
        if (m_users != nullptr)
            --*m_users;
    }

    explicit operator bool() const { return m_program != nullptr; }
    const ExprProgram* operator->() const { return m_program; }

private:
    friend class ExprProgramCache;
    Lease(const ExprProgram* program, int* users) : m_program(program), m_users(users) {
        ++*m_users;
    }

    const ExprProgram* m_program = nullptr;
    int* m_users = nullptr;
};
