/*
 * Answers three calls about replication by handing the context's record, or two site ids, to the
 * session's replication state and inserting the answer as ANSI text. state_call matches the
 * keyword and gathers what the two state functions need, state_form picks the query, and consume
 * reports how much text was used up. The relay function parses its own call, because it needs a
 * closing parenthesis and arguments but no record. Each function first sets the consumed count to
 * 0 and raises it only just before returning a replacement, so a declined or failed call leaves it
 * at 0.
 */
#include "script/subst_replication.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "interfaces/replication_state.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "script/subst_keyword_call.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kSiteLogCode = 1222;

// A state call: the keyword right behind "(" (whose balancing ")" may be missing) or at the text.
struct StateCall {
    const char* after = nullptr; // right behind the keyword
    const char* close = nullptr; // the balancing ")", null without one
    // Not null in a call that state_call returned.
    IRecordBuffer* record = nullptr;
    // Null without a session or when the session gives none; the callers test it before use.
    IReplicationState* replication = nullptr;
};

// Gives nothing when the text, the working data, its record or the keyword is missing, whereas a
// missing replication state still gives a call. No blanks are skipped between "(" and the keyword,
// and the keyword is compared as a prefix only.
std::optional<StateCall> state_call(void* context, const char* text, std::string_view keyword,
                                    ISession* session) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (text == nullptr || wd == nullptr || wd->getIRecordBuffer() == nullptr)
        return std::nullopt;
    StateCall call;
    const char* start = text;
    if (*text == '(') {
        call.close = find_closing(text, '(', ')');
        start = text + 1;
    }
    if (!subst_starts_nocase(start, keyword))
        return std::nullopt;
    call.after = start + keyword.size();
    call.record = wd->getIRecordBuffer();
    call.replication = session != nullptr ? session->GetReplicationInfo() : nullptr;
    return call;
}

// The call up to its ")", or the keyword and the "(" before it when there is no ")".
void consume(int* consumed, const char* text, const StateCall& call) {
    // Without a ")" the count ends right behind the keyword: 10 for "(ReplState", 9 for the bare
    // "ReplState".
    if (call.close != nullptr)
        subst_consume_to(consumed, text, call.close);
    else if (consumed != nullptr)
        *consumed = static_cast<int>(call.after - text);
}

// The form a state call asks for: the word after a colon behind the keyword.
enum class StateForm { Display, Id, Icon, TextKey };

// A colon counts only in a call with a ")". Behind a bare keyword it belongs to the surrounding
// text, since consume stops before it. Blanks around the colon are skipped and the words are
// compared as prefixes without regard to case, so "(ReplState : ICON)" gives Icon, and an unknown
// word gives Display.
StateForm state_form(const StateCall& call) {
    const char* colon = skipspace(call.after);
    if (call.close == nullptr || *colon != ':')
        return StateForm::Display;
    const char* word = skipspace(colon + 1);
    if (subst_starts_nocase(word, "id"))
        return StateForm::Id;
    if (subst_starts_nocase(word, "icon"))
        return StateForm::Icon;
    if (subst_starts_nocase(word, "utex"))
        return StateForm::TextKey;
    return StateForm::Display;
}

std::string upper(std::string text) {
    base::ansi_upper(text);
    return text;
}

} // namespace

SubstResult SubstReplStateCollect::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    const std::optional<StateCall> call = state_call(context, text, "ReplStateCollect", getUser());
    if (!call || call->replication == nullptr)
        return SubstResult::declined();
    // The effect of the call lies here; the empty replacement only takes the call out of the text.
    call->replication->CollectRecId(call->record);
    consume(consumed, text, *call);
    return SubstResult::replaced("");
}

SubstResult SubstReplState::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    const std::optional<StateCall> call = state_call(context, text, "ReplState", getUser());
    if (!call || call->replication == nullptr)
        return SubstResult::declined();
    IReplicationState& replication = *call->replication;
    std::u16string answer;
    switch (state_form(*call)) {
    case StateForm::Id: {
        // A number is never an empty text, so this form always passes the test for an empty answer
        // below. Its characters are ASCII and can be widened one by one.
        const std::string number = std::to_string(replication.GetReplState(call->record));
        answer.assign(number.begin(), number.end());
        break;
    }
    case StateForm::Icon:
        replication.GetReplStateIcon(call->record, answer);
        break;
    case StateForm::TextKey:
        replication.GetReplStateTextKey(call->record, answer);
        break;
    case StateForm::Display:
        replication.GetReplStateText(call->record, answer);
        break;
    }
    // Tested before consume, so that a record without an answer leaves the count at 0.
    if (answer.empty())
        return SubstResult::declined();
    consume(consumed, text, *call);
    return SubstResult::replaced(platform::com::WideToAnsi(answer));
}

SubstResult SubstReplNextRelaySite::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    static constexpr std::string_view kKeyword = "ReplNextRelaySite";
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (text == nullptr || *text != '(' || wd == nullptr ||
        !subst_starts_nocase(text + 1, kKeyword))
        return SubstResult::declined();
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr) {
        errplog(kSiteLogCode,
                "ReplNextRelaySite needs closing brackets to evaluate it's arguments");
        return SubstResult::declined();
    }
    const char* after = text + 1 + kKeyword.size();
    // The text between the keyword and ")" is substituted before it is split, so a site id can
    // itself come from a call. When that substitution fails, this call fails too instead of
    // declining.
    const SubstitutionResult substituted = wd->substitute(std::string(after, close).c_str());
    if (substituted.failed())
        return SubstResult::failed();
    std::string arguments = substituted.textOr(std::nullopt).value_or("");
    // The colon is optional: ":muc ber" and " muc ber" both give "muc" and "ber", which the query
    // below receives as "MUC" and "BER".
    char* cursor = skipspace(arguments.data());
    if (*cursor == ':')
        ++cursor;
    const char* from = getnextarg(&cursor);
    if (from == nullptr || *from == '\0') {
        errplog(kSiteLogCode, "ReplNextRelaySite could not retrieve current site id");
        return SubstResult::declined();
    }
    const char* to = getnextarg(&cursor);
    if (to == nullptr || *to == '\0') {
        errplog(kSiteLogCode, "ReplNextRelaySite could not retrieve target site id");
        return SubstResult::declined();
    }
    // Looked up after the arguments, so a missing site id is logged even when there is no
    // replication state.
    ISession* session = getUser();
    IReplicationState* replication = session != nullptr ? session->GetReplicationInfo() : nullptr;
    if (replication == nullptr)
        return SubstResult::declined();
    std::u16string next;
    if (FAILED(replication->GetNextRelaySite(platform::com::AnsiToWide(upper(from)),
                                             platform::com::AnsiToWide(upper(to)), next))) {
        // The log shows the site ids as they were written, not in the upper case used for the
        // query.
        errplog(kSiteLogCode, "ReplNextRelaySite could not find a way from %s to %s", from, to);
        return SubstResult::declined();
    }
    if (next.empty())
        return SubstResult::declined();
    subst_consume_to(consumed, text, close);
    return SubstResult::replaced(platform::com::WideToAnsi(next));
}
