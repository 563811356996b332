// Evaluating the compiled condition (x1 + 2 * x2 >= 7.5) && !(x3 % 4 == 1) || x1 / 2 == 3 with
// expr_evaluate_cb and a resolver that reads the names from a small table. Beside it, the floor:
// the same test written in C++, reading the same names from the same table.
#include "bench/ratio_report.h"
#include "script/expr_compiler.h"
#include "script/expr_eval.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr char kCondition[] = "(x1 + 2 * x2 >= 7.5) && !(x3 % 4 == 1) || x1 / 2 == 3";

struct Variable {
    const char* name;
    int value;
};

const Variable kTable[] = {{"x1", 6}, {"x2", 1}, {"x3", 5}, {"y1", 0}, {"y2", 9}};

int lookup(const char* name) {
    for (const Variable& variable : kTable) {
        if (std::strcmp(variable.name, name) == 0)
            return variable.value;
    }
    return 0;
}

int resolve(EvalState* state, const char* name) {
    return state->setResultLong(state, lookup(name));
}

void Evaluator(benchmark::State& state) {
    ExprNode* tree = nullptr;
    expr_compile(kCondition, sizeof kCondition - 1, &tree);
    for (auto _ : state) {
        ExprNode* value = nullptr;
        expr_evaluate_cb(nullptr, tree, &value, resolve);
        benchmark::DoNotOptimize(expr_truth(value));
        expr_free(&value);
    }
    expr_free(&tree);
}
BENCHMARK(Evaluator);

// The same test in C++: each name is read from the table when the evaluation reaches it.
bool condition() {
    const auto x = [](const char* name) {
        benchmark::DoNotOptimize(name);
        return lookup(name);
    };
    const int x1 = x("x1");
    if (x1 + 2 * x("x2") >= 7.5 && !(x("x3") % 4 == 1))
        return true;
    const int again = x("x1");
    return again % 2 == 0 && again / 2 == 3;
}

void Floor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(condition());
}
BENCHMARK(Floor);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"Evaluator", "Floor", 5.0}});
}
