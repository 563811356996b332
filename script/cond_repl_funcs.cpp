// The replication predicates of the general table. Each asks the session's replication state
// about the record of the tagged context, FALSE without a record or a session: n is the number of
// a number argument (0 when the function has none), a site the string value of its argument in
// upper case (none without a string value).
#include "base/ansi_case.h"
#include "interfaces/replication_state.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "script/cond_arg_text.h"
#include "script/cond_func_registry.h"
#include "script/cond_general_handlers.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

namespace script::general {

namespace {

using Question = bool (*)(IReplicationState& replication, IRecordBuffer* record, int n,
                          const std::u16string& site);

// The question's answer for the context's record as the evaluation's result.
int answer(EvalState* state, Question question, int n = 0, const std::u16string& site = {}) {
    // Each lookup depends on the one before it, so a missing context or session ends as a null
    // replication pointer instead of a call through null.
    VTL_DB_WD* context = builtin_context(state);
    IRecordBuffer* record = context != nullptr ? context->getIRecordBuffer() : nullptr;
    ISession* session = context != nullptr ? context->getCU() : nullptr;
    IReplicationState* replication = session != nullptr ? session->GetReplicationInfo() : nullptr;
    // The && chain stops before the question when the record or the replication state is missing,
    // so the questions may use both without checking. This also decides the negated question:
    // out_of_date_here would turn a "not current" into TRUE, but without a record it is not called
    // and the result is FALSE.
    const bool yes =
        record != nullptr && replication != nullptr && question(*replication, record, n, site);
    return state->setResultBool(state, yes ? 1 : 0);
}

int number(EvalState* state, const ExprNode* argument) {
    return state->getInt(state, argument);
}

// Gives the site name in the form the replication state is asked with. Upper-casing works on the
// ANSI bytes and therefore comes before the conversion to UTF-16. A missing string value becomes
// an empty name, and the question is still asked with it.
std::u16string site(EvalState* state, const ExprNode* argument) {
    std::optional<std::string> text = cond_string_value(state, argument, false);
    if (!text)
        return std::u16string();
    base::ansi_upper(*text);
    return platform::com::AnsiToWide(*text);
}

bool replicable_here(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string&) {
    return r.IsReplicableHere(record, n);
}
bool at_home_here(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string&) {
    return r.IsAtHomeHere(record, n);
}
bool current_here(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string&) {
    return r.IsFileInfoCurrentHere(record, n);
}
// The exact opposite of current_here for the same record and number, so with a record and a
// replication state one of isReplSync and isReplOutOfDate is TRUE and the other FALSE, as long as
// the state answers both alike.
bool out_of_date_here(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string&) {
    return !r.IsFileInfoCurrentHere(record, n);
}
// TRUE when either state applies. The move is asked for the record as a whole, while n matters
// only to the queue, which is not asked when the record is already moving.
bool processing_here(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string&) {
    return r.IsMovingHere(record) || r.IsQueuedHere(record, n);
}
bool current_at(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string& site) {
    return r.FileInfoCompare(record, n, site);
}
// Unlike replicable_here, this asks without reference to the local site; isReplConfig uses this
// one and isReplicate the other.
bool replicable(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string&) {
    return r.IsReplicable(record, n);
}
bool excluded(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string& site) {
    return r.IsSiteExcluded(record, n, site);
}
bool at_home_at(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string& site) {
    return r.IsAtHomeAtSite(record, n, site);
}
bool has_link(IReplicationState& r, IRecordBuffer* record, int n, const std::u16string& site) {
    return r.HasSiteLink(record, n, site);
}
// Leaves the number and the site unused; they are in the signature so that the function fits
// Question.
bool transfering(IReplicationState& r, IRecordBuffer* record, int, const std::u16string&) {
    return r.HasFileOrigTo(record);
}

} // namespace

int isReplicate(EvalState* state) {
    return answer(state, replicable_here);
}

int isReplOriginal(EvalState* state) {
    return answer(state, at_home_here);
}

// The number is evaluated before answer looks for the context, so the argument is read even when
// the result is FALSE for want of a record.
int isReplOriginalN(EvalState* state, const ExprNode* n) {
    return answer(state, at_home_here, number(state, n));
}

int isReplSync(EvalState* state) {
    return answer(state, current_here);
}

int isReplSyncN(EvalState* state, const ExprNode* n) {
    return answer(state, current_here, number(state, n));
}

int isReplProcessing(EvalState* state) {
    return answer(state, processing_here);
}

int isReplOutOfDate(EvalState* state) {
    return answer(state, out_of_date_here);
}

// The parameter is called at, not site as in the header, because a parameter named site would hide
// the helper function site that is called here.
int isReplSyncOnSite(EvalState* state, const ExprNode* at) {
    return answer(state, current_at, 0, site(state, at));
}

// C++ leaves open whether the number or the site is evaluated first, so neither argument may count
// on an effect of the other.
int isReplSyncOnSiteN(EvalState* state, const ExprNode* n, const ExprNode* at) {
    return answer(state, current_at, number(state, n), site(state, at));
}

int isReplConfig(EvalState* state) {
    return answer(state, replicable);
}

int isReplConfigN(EvalState* state, const ExprNode* n) {
    return answer(state, replicable, number(state, n));
}

int isReplSiteExcluded(EvalState* state, const ExprNode* at) {
    return answer(state, excluded, 0, site(state, at));
}

int isReplSiteExcludedN(EvalState* state, const ExprNode* n, const ExprNode* at) {
    return answer(state, excluded, number(state, n), site(state, at));
}

int isReplOriginalOnSite(EvalState* state, const ExprNode* at) {
    return answer(state, at_home_at, 0, site(state, at));
}

int isReplSiteInDistribution(EvalState* state, const ExprNode* at) {
    return answer(state, has_link, 0, site(state, at));
}

int isReplTransfering(EvalState* state) {
    return answer(state, transfering);
}

} // namespace script::general
