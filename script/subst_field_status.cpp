// subst_Field's status keywords: "StatusNext" (the target keys of the transitions from the current
// status), "status" (key, name, icon or name text of the current status), "StatusNextUID" (the
// ids of those transitions) and "StatusUID" (a property of a transition by its id).
#include "base/path_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/subst_field_call.h"
#include "script/subst_scan.h"
#include "script/subst_status.h"
#include "script/vtl_db_wd.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Null both without a session and when the session has no status; each handler below turns that
// into a declined call.
ISubstStatus* status_of(const FieldCall& call) {
    return call.session != nullptr ? call.session->GetStatus() : nullptr;
}

// The transitions that apply to the record from its current status.
std::unique_ptr<ISubstStatusChanges> next_changes(ISubstStatus& status, VTL_DB_WD* wd) {
    return status.NewChangeStatusDefList(wd, status.GetStatusKey(wd));
}

// Behind the selector word when the text begins with it (case ignored): blanks and a colon there
// start the format, which runs to end.
bool take_selector(const char*& p, std::string_view word, const char* end, std::string& format) {
    // p moves only on a match, so a caller can try one word after another on the same text.
    if (!subst_starts_nocase(p, word))
        return false;
    p = skipspace(p + word.size());
    // format changes only when a colon follows the word; otherwise the caller's value stays. The
    // test against end keeps the range from p + 1 to end from running backwards.
    if (*p == ':' && p < end)
        format.assign(p + 1, end);
    return true;
}

// The icon of a locked record: "sta00000_locked.ico" when another user holds the lock,
// "sta00000_mylock.ico" when the current user does.
std::string locked_icon(const std::string& icon, bool mine) {
    std::string name = icon;
    strip_ext(name.data(), name.c_str());
    trim(name.data(), name.c_str());
    // strip_ext and trim shorten the text inside the buffer without changing the string's size.
    // The resize cuts it at the new NUL; without it the suffix would land behind that NUL.
    name.resize(std::strlen(name.c_str()));
    return name + (mine ? "_mylock." : "_locked.") + file_ext(icon.c_str());
}

// The text after the keyword of a substituted call, blanks and one colon with its blanks skipped.
const char* after_keyword(const std::string& text, std::size_t keyword) {
    // text was substituted from the keyword on, so the keyword's length is the offset of what
    // follows it. The minimum keeps the pointer inside a result shorter than that, such as the
    // empty text of a failed substitution.
    const char* p = skipspace(text.c_str() + std::min(keyword, text.size()));
    if (*p == ':')
        p = skipspace(p + 1);
    return p;
}

} // namespace

SubstResult field_status_next(FieldCall& call, int) {
    ISubstStatus* status = status_of(call);
    if (status == nullptr)
        return SubstResult::declined();
    // Having no target keys still counts as an answer: an empty text is inserted and the call is
    // not declined.
    return SubstResult::replaced(next_changes(*status, call.wd)->GetTargetKeysText().value_or(""));
}

SubstResult field_status(FieldCall& call, int) {
    ISubstStatus* status = status_of(call);
    if (status == nullptr)
        return SubstResult::declined();
    VTL_DB_WD* wd = call.wd;
    const char* p = skipspace(call.after);
    std::string value;
    // Without a closing parenthesis nothing bounds the selector and the format, so the name is the
    // answer. This handler reads the call as written, while the two id handlers substitute it
    // first.
    if (call.close == nullptr || *p != ':') {
        value = status->GetStatusName(wd);
    } else {
        p = skipspace(p + 1);
        if (take_selector(p, "id", call.close, call.format)) {
            value = status->GetStatusKey(wd);
        } else if (take_selector(p, "bez", call.close, call.format) ||
                   take_selector(p, "desc", call.close, call.format)) {
            value = status->GetStatusName(wd);
        } else if (take_selector(p, "icon", call.close, call.format)) {
            value = status->GetStatusIcon(wd);
            if (wd->isLocked())
                value = locked_icon(value, wd->isLockedByMe());
        } else if (take_selector(p, "utex", call.close, call.format)) {
            value = status->GetStatusNameText(wd);
        } else {
            // An unknown word gives the name and leaves call.format as it was, even when a colon
            // follows.
            value = status->GetStatusName(wd);
        }
    }
    if (value.empty())
        return SubstResult::declined();
    return SubstResult::replaced(std::move(value));
}

// "(StatusNextUID[:] [backward|forward|import][:FMT])".
SubstResult field_status_next_ids(FieldCall& call, int) {
    ISubstStatus* status = status_of(call);
    if (status == nullptr)
        return SubstResult::declined();
    const std::string text = call.substitute(call.textTo(call.keyword)).value_or("");
    const char* p = after_keyword(text, call.after - call.keyword);
    const char* end = text.c_str() + text.size();
    // 0 stands for no direction word, and then all the remaining text is the format.
    // "(StatusNextUID:backward:X)" gives -1 and the format "X", "(StatusNextUID:X)" gives 0 and
    // "X".
    int filter = 0;
    if (take_selector(p, "backward", end, call.format))
        filter = -1;
    else if (take_selector(p, "forward", end, call.format))
        filter = 1;
    else if (take_selector(p, "import", end, call.format))
        filter = 2;
    else
        call.format = p;
    const std::optional<std::string> ids = next_changes(*status, call.wd)->GetIdsText(filter);
    if (!ids || ids->empty())
        return SubstResult::removed();
    return SubstResult::replaced(*ids);
}

// "(StatusUID[:] ID[:][id|desc|icon|backward|forward|import][:FMT])".
SubstResult field_status_transition(FieldCall& call, int) {
    ISubstStatus* status = status_of(call);
    if (status == nullptr)
        return SubstResult::declined();
    const std::string text = call.substitute(call.textTo(call.keyword)).value_or("");
    const char* p = after_keyword(text, call.after - call.keyword);
    const char* end = text.c_str() + text.size();
    // An overlong number saturates here and is refused by the range check below. p does not move,
    // so the digits are skipped by hand.
    const long long number = std::strtoll(p, nullptr, 10);
    while (*p >= '0' && *p <= '9')
        ++p;
    p = skipspace(p);
    if (*p == ':')
        p = skipspace(p + 1);
    // The order must match kWords, whose index is cast to this type.
    enum Selector { kId, kDesc, kIcon, kBackward, kForward, kImport };
    Selector selector = kId;
    if (number != 0) {
        static constexpr std::string_view kWords[] = {"id",       "desc",    "icon",
                                                      "backward", "forward", "import"};
        bool found = false;
        for (int i = 0; i < 6 && !found; ++i) {
            if (take_selector(p, kWords[i], end, call.format)) {
                selector = static_cast<Selector>(i);
                found = true;
            }
        }
        // With "12:D10" no word matches, so the id stays selected and "D10" becomes the format.
        if (!found)
            call.format = p;
    }
    std::unique_ptr<ISubstStatusChanges> all = status->NewChangeStatusDefListAll(call.wd);
    // The range test must come before the cast: 4294967297 would otherwise wrap to transition 1. A
    // successful SeekById selects the entry that the getters below read.
    if (number <= 0 || number > UINT32_MAX || all->SeekById(static_cast<std::uint32_t>(number)) < 0)
        return SubstResult::removed();
    std::string value;
    switch (selector) {
    case kId:
        value = all->GetTargetKey() != nullptr ? all->GetTargetKey() : "";
        break;
    case kDesc:
        value = all->GetName() != nullptr ? all->GetName() : "";
        break;
    case kIcon:
        value = status->GetStatusIconByKey(all->GetTargetKey());
        break;
    case kBackward:
        value = all->IsBackward() ? "1" : "0";
        break;
    case kForward:
        value = all->IsBackward() ? "0" : "1";
        break;
    case kImport:
        value = all->IsImport() ? "1" : "0";
        break;
    }
    // The flags give "1" or "0", so only an empty key, name or icon removes the call here.
    if (value.empty())
        return SubstResult::removed();
    return SubstResult::replaced(std::move(value));
}
