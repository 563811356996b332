#pragma once
// Test support of the interpreter tests: a session and a working-data context holding a module
// built directly (condition entries compiled from texts, procedures from statement lists), and
// condition functions registered for the tests: ptMark(text) appends its text to Marks() and is
// TRUE; ptCount() is TRUE while Count() is above 0, counting it down; ptRun(name) runs the
// procedure of the evaluating context, as a public function of a module would, and is TRUE.

#include "script/cond_func_registry.h"
#include "script/expr_compiler.h"
#include "script/expr_symbols.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "types/dbq_module.h"
#include "types/proc_run.h"
#include "types/procedure_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace proctest {

inline std::string& Marks() {
    static std::string marks;
    return marks;
}

inline int& Count() {
    static int count = 0;
    return count;
}

inline int ptMark(EvalState* state, const ExprNode* text) {
    Marks() += state->getString(state, text);
    return state->setResultBool(state, 1);
}

inline int ptCount(EvalState* state) {
    return state->setResultBool(state, Count()-- > 0 ? 1 : 0);
}

inline int ptRun(EvalState* state, const ExprNode* name) {
    proc_run(builtin_context(state), state->getString(state, name), nullptr, nullptr);
    return state->setResultBool(state, 1);
}

inline void RegisterTestFunctions() {
    condfunc_register("ptMark", 1, cond_handler(ptMark));
    condfunc_register("ptCount", 0, cond_handler(ptCount));
    condfunc_register("ptRun", 1, cond_handler(ptRun));
}

// Statement shorthands.
using S = ProcStatement;
using L = ProcStatementList;

class ProcModule {
public:
    ProcModule() : session(CVANTRELUser::Create()) {
        RegisterTestFunctions();
        Marks().clear();
        Count() = 0;
        context.setCU(session.p);
        context.setModuleName("test.dbq");
        context.symbols = new ExprSymbolList{};
    }
    ~ProcModule() { DbqModuleFree(&context); }
    ProcModule(const ProcModule&) = delete;
    ProcModule& operator=(const ProcModule&) = delete;

    // A named condition entry of the module.
    void Condition(const char* name, const std::string& expression) {
        ExprNode* tree = nullptr;
        ASSERT_EQ(expr_compile(expression.c_str(), expression.size(), &tree), 0) << expression;
        ASSERT_EQ(symlist_add(context.symbols, name, kExprSymbolFun, tree), 0) << name;
    }
    // The entries most tests use: T true, F false, BAD no truth value (a number), MORE the
    // countdown, and A to E marking their letter.
    void StandardConditions() {
        Condition("T", "TRUE");
        Condition("F", "FALSE");
        Condition("BAD", "1 + 1");
        Condition("MORE", "ptCount()");
        for (const char* letter : {"A", "B", "C", "D", "E"})
            Condition(letter, std::string("ptMark(\"") + letter + "\")");
    }
    void Procedure(const char* name, L statements) {
        proc_append_procedure(context, name, std::move(statements));
    }
    int Run(const char* name, const char* argument = nullptr, const char* text = nullptr) {
        return proc_run(&context, name, argument, text);
    }
    std::string Env(const char* name) const { return session->GetEnvString(name); }

    CComPtr<CVANTRELUser> session;
    VTL_DB_WD context;
};

// if (condition) marks the letter: a statement that leaves a trace of its run.
inline S Mark(const char* letter) {
    return S::ifElse(letter, {});
}

} // namespace proctest
