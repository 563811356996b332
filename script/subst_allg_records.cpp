// subst_ALLG's keywords on records: the counts of named selections ("selection"), of the records
// a view shows ("numsele", "numdisp") and of the selected ones ("nummark"), a text in a named
// selection's context ("selectioninfo"), the folder's database view ("DBView") and the result of
// a stored procedure on the folder's connection ("YRQSFKT:").
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/qel_token.h"
#include "script/subst_allg_call.h"
#include "script/subst_named_selections.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// Names of this beginning stand for the records marked in the context's view.
constexpr std::string_view kMarkedRecords = "__MARK__";

// Null when the call has no session; the count then becomes 0, while the selection info declines.
ISubstNamedSelections* named_selections(const AllgCall& call) {
    return call.session != nullptr ? call.session->GetNamedSelections() : nullptr;
}

// The text after the keyword, blanks and one colon skipped, read as tokens up to the closing
// parenthesis.
QEL_TOKEN argument_tokens(const AllgCall& call) {
    const char* text = skipspace(call.after);
    if (*text == ':')
        ++text;
    // The length is counted up to call.close, so callers must have ruled out a call without
    // parentheses first. The tokens point into the original call text, not into a copy, which lets
    // a token serve as formatAt.
    return QEL_TOKEN(text, static_cast<unsigned>(call.close - text), 0);
}

std::string current_token(QEL_TOKEN& tokens) {
    // A token is not terminated at its end, so its length has to bound the copy.
    return std::string(tokens.current(), tokens.length());
}

std::string trimmed(const std::string& text) {
    std::string copy = text;
    trim(copy.data(), copy.c_str());
    copy.resize(std::strlen(copy.c_str()));
    return copy;
}

} // namespace

SubstResult allg_marked_count(AllgCall& call, int) {
    // Without a working-data context the call does not decline but answers "-1", which tells "no
    // view to ask" from a real count of 0.
    const int count = call.wd != nullptr ? call.wd->getSelectedCount() : -1;
    return SubstResult::replaced(std::to_string(count));
}

SubstResult allg_shown_count(AllgCall& call, int) {
    IViewBase* view = call.wd != nullptr ? call.wd->getIView() : nullptr;
    CComPtr<IVantrelSelection> shown;
    LONG count = -1;
    // The tests run left to right, each guarding the next: no view, no selection object, no count.
    // A failure at any of them gives -1, set again in case the failed get_Count wrote to the
    // variable.
    if (view == nullptr || FAILED(view->get_Shown(view, &shown)) || shown == nullptr ||
        FAILED(shown->get_Count(&count)))
        count = -1;
    return SubstResult::replaced(std::to_string(count));
}

SubstResult allg_selection_count(AllgCall& call, int) {
    if (call.close == nullptr) {
        call.fail("#(selection:...) needs () ! ");
        return SubstResult::declined();
    }
    QEL_TOKEN tokens = argument_tokens(call);
    // Only the first token is the name, and it is substituted before trimming, so a variable can
    // supply it. When substitution yields nothing, the name is empty.
    const std::string name = trimmed(call.substitute(current_token(tokens)).value_or(""));
    // Must follow the reading of the name, because next() moves the tokens on. In
    // "#(selection:Open:...)" the name is "Open" and the colon behind it becomes formatAt, so the
    // caller applies the letters after it to the count.
    call.formatAt = tokens.next();
    // A test of the beginning only, so a longer name such as "__MARK__2" also counts the marked
    // records. formatAt is already set, so format letters work here too.
    if (name.starts_with(kMarkedRecords))
        return allg_marked_count(call, 0);
    ISubstNamedSelections* selections = named_selections(call);
    const long count = selections != nullptr ? selections->GetCount(name.c_str()) : 0;
    return SubstResult::replaced(std::to_string(count));
}

SubstResult allg_selection_info(AllgCall& call, int) {
    // Everything behind the name is text for Selection_Info, so a colon in it must not be taken
    // for the start of format letters.
    call.formatAt = nullptr;
    if (call.close == nullptr) {
        call.fail("#(selectioninfo ...) needs () ! ");
        return SubstResult::declined();
    }
    QEL_TOKEN tokens = argument_tokens(call);
    const std::string name = current_token(tokens);
    const char* text = tokens.next();
    // The colon between name and text is optional: "#(selectioninfo Open:abc)" and
    // "#(selectioninfo Open abc)" both leave "abc" as the rest.
    if (tokens.length() == 1 && *text == ':')
        text = tokens.next();
    const std::string rest = call.textTo(text);
    // Removed makes the caller consume the whole call and put nothing in its place; declined would
    // report 0 characters consumed.
    if (empty(name.c_str()) || name.starts_with(kMarkedRecords))
        return SubstResult::removed();
    ISubstNamedSelections* selections = named_selections(call);
    const std::optional<std::string> info = take_heap_text(
        selections != nullptr ? selections->Selection_Info(name.c_str(), rest.c_str()) : nullptr);
    if (!info)
        return SubstResult::declined();
    return SubstResult::replaced(*info);
}

SubstResult allg_db_view(AllgCall& call, int) {
    IVantrelFolder* folder = call.wd != nullptr ? call.wd->getIFolder() : nullptr;
    CComBSTR view;
    // Needs no parentheses, as there is no argument. A missing folder or a failed query declines,
    // but a view name that comes back empty still replaces the call.
    if (folder == nullptr || FAILED(folder->get_DBViewName(&view)))
        return SubstResult::declined();
    return SubstResult::replaced(platform::com::BstrToAnsi(view));
}

SubstResult allg_stored_procedure(AllgCall& call, int) {
    if (call.close == nullptr) {
        call.fail("#(YRQSFKT:...) needs () ! ");
        return SubstResult::declined();
    }
    if (call.after == call.close) {
        call.fail("#(YRQSFKT:...) argument missing ! ");
        return SubstResult::declined();
    }
    const std::optional<std::string> substituted = call.substitute(call.textTo(call.after));
    if (!substituted) {
        call.fail("#(YRQSFKT:...) out of memory ! ");
        return SubstResult::declined();
    }
    // Substitution came first, so quotes that a variable brought in are handled by unquote as
    // well. The local copy gives unquote a writable buffer.
    std::string text = skipspace(substituted->c_str());
    const std::string procedure = unquote(text.data());
    if (call.session == nullptr)
        return SubstResult::declined();
    const std::optional<std::string> result =
        take_heap_text(call.session->ExecStoredProcedure(call.wd, procedure.c_str()));
    if (!result)
        return SubstResult::declined();
    return SubstResult::replaced(*result);
}
