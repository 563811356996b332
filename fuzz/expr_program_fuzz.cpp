// The evaluator's two ways over a compiled condition: the walk, the walk of a state whose number
// services were replaced, and the prepared program give the same code, value and callbacks for
// every text the compiler takes. Names resolve to values of every kind by their first letter;
// only calls of functions that touch nothing outside are evaluated.
#include "fuzz_support.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/expr_program.h"
#include "script/expr_walk.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace script;

namespace {

std::string g_resolved;

int Resolve(EvalState* state, const char* name) {
    g_resolved += name;
    g_resolved += ' ';
    switch (name[0]) {
    case 'a':
        return state->setResultLong(state, static_cast<std::int32_t>(std::strlen(name)) - 3);
    case 'b':
        return state->setResultBool(state, std::strlen(name) % 2 == 0);
    case 'd':
        return state->setResultDouble(state, std::strlen(name) / 4.0);
    case 's':
        return state->setResultString(state, name + 1, 0);
    case 't':
        return state->setResultTime(state, 1000);
    case 'n':
        return kExprOk;
    default:
        return kExprUnregisteredVariable;
    }
}

// True when every call in the tree is of a function whose handler reads only its arguments.
bool harmless_calls(const ExprNode* node) {
    static const char* const kHarmless[] = {"INT", "DOUBLE", "strlen", "substr", "eq",
                                            "gt",  "ne",     "comp",   "empty",  "strchr"};
    if (node == nullptr || node->type < kExprOr)
        return true;
    if (node->type == kExprCall) {
        bool known = false;
        for (const char* name : kHarmless)
            known = known || std::strcmp(node->first->text(), name) == 0;
        return known && harmless_calls(node->second);
    }
    return harmless_calls(node->first) && harmless_calls(node->second);
}

EvalState g_standard;
int PassLong(EvalState* s, std::int32_t v) {
    return g_standard.setResultLong(s, v);
}
int PassBool(EvalState* s, int v) {
    return g_standard.setResultBool(s, v);
}

enum class Way { Walk, EagerWalk, Program };

std::string Evaluate(const ExprNode* tree, Way way) {
    g_resolved.clear();
    EvalState state;
    if (evalstate_init(&state, nullptr, nullptr, nullptr, Resolve) != 0)
        std::abort();
    if (way == Way::EagerWalk) {
        g_standard = state;
        state.setResultLong = PassLong;
        state.setResultBool = PassBool;
    }
    EvalCore core(&state, way == Way::EagerWalk);
    Value value;
    int nesting = 0;
    int code;
    if (way == Way::Program) {
        // A tree too deep for a program is left to the walk.
        const std::unique_ptr<ExprProgram> program = ExprProgram::prepare(tree);
        if (program == nullptr)
            return "no program";
        if (!program->matches(tree))
            std::abort();
        code = program->run(core, nesting, value);
    } else {
        code = expr_walk(core, nesting, tree, value);
    }
    if (code == kExprOk)
        code = core.settle(value);
    std::string outcome = std::to_string(code) + " " + g_resolved;
    if (code == kExprOk && state.result != nullptr)
        outcome +=
            std::to_string(state.result->type) + " " + expr_valtext(state.result).value_or("");
    expr_freenode(state.ownedResult);
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnterWorkDirectory();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ExprNode* tree = nullptr;
    if (expr_compile(text.c_str(), size, &tree) != kExprOk)
        return 0;
    // Deep trees are left to the compiler's target: the walk's recursion is what they test.
    if (size < 4096 && harmless_calls(tree)) {
        const std::string walk = Evaluate(tree, Way::Walk);
        const std::string program = Evaluate(tree, Way::Program);
        if (Evaluate(tree, Way::EagerWalk) != walk || (program != walk && program != "no program"))
            std::abort();
    }
    expr_free(&tree);
    return 0;
}
