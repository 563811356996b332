// The replication predicates of the general table. Each asks the session's replication state
// about the context's record. isReplTransfering answers whether the record is being handed to
// another site; the others know no sites yet, so every record counts as not replicated and each
// answers FALSE.
#include "interfaces/replication_state.h"
#include "interfaces/session.h"
#include "script/cond_func_registry.h"
#include "script/cond_general_handlers.h"
#include "script/vtl_db_wd.h"

namespace script::general {

int isReplTransfering(EvalState* state) {
    VTL_DB_WD* context = builtin_context(state);
    ISession* session = context != nullptr ? context->getCU() : nullptr;
    const IReplicationState* replication =
        session != nullptr ? session->GetReplicationInfo() : nullptr;
    return state->setResultBool(state, replication != nullptr &&
                                           replication->HasFileOrigTo(context->getIRecordBuffer()));
}

int replication0(EvalState* state) {
    return state->setResultBool(state, 0);
}

int replication1(EvalState* state, const ExprNode*) {
    return state->setResultBool(state, 0);
}

int replication2(EvalState* state, const ExprNode*, const ExprNode*) {
    return state->setResultBool(state, 0);
}

} // namespace script::general
