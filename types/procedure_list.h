#pragma once
// The procedures of a procedure module in memory: statements (a type and its operands, texts or
// nested statement lists), statement lists, procedures (name and statement list) and the
// context's procedure list, with the functions that build and free them. Plain values owned by
// their list; the context owns its list. One thread at a time, as the context.

#include <string>
#include <vector>

struct VTL_DB_WD;

// Statement types of a procedure (stored in procedure files).
enum ProcStatementType : int {
    kProcCall = 1,
    kProcBlock = 2,
    kProcIf = 3,
    kProcWhile = 4,
    kProcUntil = 5,
    kProcReturn = 6,
    kProcExit = 7,
    kProcContinue = 8,
    kProcBreak = 9,
};

struct ProcStatement;
using ProcStatementList = std::vector<ProcStatement>;

// One statement. An empty text stands for an absent one. Which members a type uses:
// call: target, argument, text; block: body; if: condition, body (then), elseBody;
// while and until: condition, body; return: value; exit, continue, break: none.
struct ProcStatement {
    int type = 0;
    std::string target;    // call: the procedure or function name, as written ("Calc(1)")
    std::string argument;  // call
    std::string text;      // call
    std::string condition; // if, while, until: the name of a condition entry of the module
    std::string value;     // return
    ProcStatementList body;
    ProcStatementList elseBody;

    static ProcStatement call(std::string target, std::string argument = {}, std::string text = {});
    static ProcStatement block(ProcStatementList body);
    static ProcStatement ifElse(std::string condition, ProcStatementList thenBody,
                                ProcStatementList elseBody = {});
    // type is kProcWhile or kProcUntil.
    static ProcStatement loop(int type, std::string condition, ProcStatementList body);
    static ProcStatement ret(std::string value = {});
    // exit, continue, break, or any type without operands.
    static ProcStatement plain(int type);
};

struct Procedure {
    std::string name;
    ProcStatementList statements;
};

// The procedures of a module in load order; two of one name are both kept (lookups find the
// first).
struct ProcedureList {
    std::vector<Procedure> procedures;
};

// Appends the statement to the list and returns the element in the list.
ProcStatement& proc_append_statement(ProcStatementList& list, ProcStatement statement);
// Appends a procedure to the context's list, making the list when the context has none.
Procedure& proc_append_procedure(VTL_DB_WD& context, std::string name,
                                 ProcStatementList statements);
// Frees the context's procedure list (names and statements) and sets it to null; a context
// without a list is left alone.
void proc_free_procedures(VTL_DB_WD& context);
