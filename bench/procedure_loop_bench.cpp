// Running the procedure LOOP ("while (MORE) call STEP", STEP "return 1") of a procedure file,
// where MORE calls a condition function that counts 100,000 rounds down. Beside it, the floor:
// the same loop in C++ (the condition function called directly, then per round the same arg and
// txt pushes and pops and the Errorlevel put that a procedure call makes).
#include "script/cond_func_registry.h"
#include "script/expr_eval.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/dbq_writer.h"
#include "support/temp_dir.h"
#include "types/dbq_module.h"
#include "types/proc_callstack.h"
#include "types/proc_run.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRounds = 100000;
int g_rounds = 0;

int More(EvalState* state) {
    return state->setResultBool(state, g_rounds-- > 0 ? 1 : 0);
}

// A session with the module LOOP loaded from a procedure file in a temporary directory.
struct LoadedModule {
    LoadedModule() : session(CVANTRELUser::Create()) {
        namespace x = testsupport::dbqexpr;
        condfunc_register("BenchMore", 0, cond_handler(More));
        const std::string dbq = directory.file("loop.dbq");
        testsupport::DbqWriter()
            .Header()
            .Procedure("LOOP")
            .While("MORE")
            .Call("STEP")
            .EndList()
            .Procedure("STEP")
            .Return("1")
            .EndList()
            .End()
            .Save(dbq);
        testsupport::DbqWriter()
            .Header()
            .Group("G")
            .Entry("MORE", x::Call("BenchMore", {}))
            .End()
            .Save(directory.file("loop.coq"));
        context.setCU(session.p);
        if (DbqModuleLoad(&context, dbq.c_str()) != 0)
            throw std::runtime_error("the procedure file does not load");
    }
    ~LoadedModule() { DbqModuleFree(&context); }

    testsupport::TempDir directory;
    CComPtr<CVANTRELUser> session;
    VTL_DB_WD context;
};

void Interpreter(benchmark::State& state) {
    LoadedModule module;
    for (auto _ : state) {
        g_rounds = kRounds;
        benchmark::DoNotOptimize(proc_run(&module.context, "LOOP", nullptr, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(Interpreter)->Unit(benchmark::kMillisecond);

void Floor(benchmark::State& state) {
    LoadedModule module;
    EvalState* eval = evalstate_new(&module.context, nullptr, nullptr, nullptr);
    PROC_CALLSTACK& stack = *module.session->GetProcCallStack();
    QELENV& environment = module.session->GetEnvironment();
    for (auto _ : state) {
        g_rounds = kRounds;
        for (;;) {
            More(eval);
            if (expr_truth(eval->result) != 1)
                break;
            stack.PushArgs(nullptr, nullptr, false);
            environment.putLong("Errorlevel", 1);
            stack.PopArgs();
        }
    }
    evalstate_free(eval);
    state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(Floor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
