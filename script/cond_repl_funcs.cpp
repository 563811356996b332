// The replication predicates of the general table. Each asks the session's replication state
// about the context's record; sessions keep no replication state yet, so every record counts as
// neither replicated nor in transfer and each predicate answers FALSE.
#include "script/cond_general_handlers.h"

namespace script::general {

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
