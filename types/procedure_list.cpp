/*
 * Builds procedure trees in memory and attaches them to a context. The factories fill only the
 * members their statement type uses and move their operands in, so nested lists are built first
 * and then handed to the enclosing statement. Finished lists go to the context through
 * proc_append_procedure, and proc_free_procedures releases the whole tree at once.
 */
#include "types/procedure_list.h"

#include "script/vtl_db_wd.h"

#include <utility>

ProcStatement ProcStatement::call(std::string target, std::string argument, std::string text) {
    ProcStatement s;
    s.type = kProcCall;
    s.target = std::move(target);
    s.argument = std::move(argument);
    s.text = std::move(text);
    return s;
}

ProcStatement ProcStatement::block(ProcStatementList body) {
    ProcStatement s;
    s.type = kProcBlock;
    s.body = std::move(body);
    return s;
}

ProcStatement ProcStatement::ifElse(std::string condition, ProcStatementList thenBody,
                                    ProcStatementList elseBody) {
    ProcStatement s;
    s.type = kProcIf;
    s.condition = std::move(condition);
    s.body = std::move(thenBody);
    s.elseBody = std::move(elseBody);
    return s;
}

ProcStatement ProcStatement::loop(int type, std::string condition, ProcStatementList body) {
    ProcStatement s;
    s.type = type;
    s.condition = std::move(condition);
    s.body = std::move(body);
    return s;
}

ProcStatement ProcStatement::ret(std::string value) {
    ProcStatement s;
    s.type = kProcReturn;
    s.value = std::move(value);
    return s;
}

ProcStatement ProcStatement::plain(int type) {
    ProcStatement s;
    s.type = type;
    return s;
}

// The returned reference lasts only until the list grows: a later append may reallocate the vector
// and leave it dangling.
ProcStatement& proc_append_statement(ProcStatementList& list, ProcStatement statement) {
    return list.emplace_back(std::move(statement));
}

Procedure& proc_append_procedure(VTL_DB_WD& context, std::string name,
                                 ProcStatementList statements) {
    if (!context.procedures)
        context.procedures = new ProcedureList;
    return context.procedures->procedures.emplace_back(
        Procedure{std::move(name), std::move(statements)});
}

void proc_free_procedures(VTL_DB_WD& context) {
    delete context.procedures;
    // Null lets a later append start a new list and makes a second free harmless.
    context.procedures = nullptr;
}
