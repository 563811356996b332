/*
 * Substitutes the text inside a view call in the context of another record than the one the call
 * came with. Substitute checks the call's form, lets findGuiView choose the parent or topmost
 * view, and points a copy of the caller's context at the first record of that view's focus. When
 * no view can be determined, a record kept by the session under a fixed name takes its place. The
 * inner text then goes back through the same list that offered the call, so nested calls and
 * references see the new record.
 */
#include "script/subst_gui_view_parent.h"

#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_bstr.h"
#include "script/subst_func_list.h"
#include "script/subst_keyword_call.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Indexed by the kind that parseGuiViewKeyword reports, so the order must match kKeywords there.
constexpr const char* kNamedRecords[] = {"__GuiViewParent__", "__GuiViewRoot__"};

// The first record of the view's focus (asked with the view given), or null.
CComPtr<IRecordBuffer> focused_record(IViewBase* view, IViewBase* asking,
                                      CComPtr<IVantrelSelection>& focus) {
    // The focus is handed out as well, because it becomes the selection of the new context. It may
    // be set even when no record comes back, so callers test the record.
    CComPtr<IRecordBuffer> record;
    LONG count = 0;
    if (FAILED(view->get_Focus(asking, &focus)) || focus == nullptr ||
        FAILED(focus->get_Count(&count)) || count < 1 || FAILED(focus->GetRecordAt(0, &record)))
        record.Release();
    return record;
}

} // namespace

int parseGuiViewKeyword(const char* text, int* length, int* kind) {
    static constexpr std::string_view kKeywords[] = {"GUIViewParent", "GUIViewRoot"};
    for (int k = 0; k < 2 && text != nullptr; ++k) {
        const std::string_view keyword = kKeywords[k];
        if (!subst_starts_nocase(text, keyword))
            continue;
        const char* after = text + keyword.size();
        // "GUIViewParentX" ends here with 0. Trying the other keyword would be pointless, as
        // neither is the beginning of the other.
        if (!subst_white(*after) && *skipspace(after) != ':')
            return 0;
        if (length != nullptr)
            *length = static_cast<int>(keyword.size());
        if (kind != nullptr)
            *kind = k;
        return 1;
    }
    return 0;
}

int findGuiView(VTL_DB_WD* context, int kind, CComPtr<IViewBase>& view) {
    view.Release();
    IViewBase* own = context != nullptr ? context->getIView() : nullptr;
    CComPtr<IViewBase> parent;
    if (own == nullptr || FAILED(own->get_Parent(&parent)))
        return 1;
    if (kind == 0) {
        view = parent;
        return 0;
    }
    // Upwards until a view has no parent or cannot be asked for it. The views met are held, so
    // that a cycle of parents ends at the first view met again.
    std::vector<CComPtr<IViewBase>> met{CComPtr<IViewBase>(own)};
    // With own view A, parent B and no view above B, met ends as A, B and the result is B. If B's
    // parent is A again, A is appended a second time before the loop stops, so the result is A.
    while (parent != nullptr) {
        const bool again = std::any_of(met.begin(), met.end(),
                                       [&parent](const auto& seen) { return seen.p == parent.p; });
        met.push_back(parent);
        if (again)
            break;
        CComPtr<IViewBase> next;
        if (FAILED(parent->get_Parent(&next)))
            break;
        parent = next;
    }
    view = met.back();
    return 0;
}

SubstResult substGUIViewParent::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const char* close =
        wd != nullptr && text != nullptr && *text == '(' ? find_closing(text, '(', ')') : nullptr;
    if (close == nullptr)
        return SubstResult::declined();
    const char* keyword = skipspace(text + 1);
    int length = 0;
    int kind = 0;
    if (!parseGuiViewKeyword(keyword, &length, &kind))
        return SubstResult::declined();
    const char* rest = skipspace(keyword + length);
    // A call with nothing behind the keyword is declined, and consumed stays 0 as on every
    // decline.
    if (rest >= close)
        return SubstResult::declined();
    if (*rest == ':')
        rest = skipspace(rest + 1);
    const std::string inner(rest, close);

    // The changes go into a copy, so the caller's context keeps its own record, view and selection
    // for the rest of its text.
    VTL_DB_WD copy(*wd);
    CComPtr<IViewBase> view;
    if (findGuiView(wd, kind, view) == 0) {
        if (view == nullptr)
            return SubstResult::declined();
        CComPtr<IVantrelSelection> focus;
        CComPtr<IRecordBuffer> record =
            focused_record(view, kind == 0 ? wd->getIView() : nullptr, focus);
        if (record == nullptr)
            return SubstResult::declined();
        copy.setIRecordBuffer(record);
        copy.setIView(view);
        copy.setISelection(focus);
    } else {
        ISession* session = getUser();
        CComPtr<IRecordBuffer> record;
        if (session == nullptr ||
            FAILED(session->GetNamedRecord(CComBSTR(std::string_view(kNamedRecords[kind])),
                                           &record)) ||
            record == nullptr)
            return SubstResult::declined();
        copy.setIRecordBuffer(record);
        copy.setIView(nullptr);
        copy.setISelection(nullptr);
    }
    SubstFuncList* list = getList();
    std::optional<std::string> result =
        list != nullptr ? list->Substitute(&copy, inner.c_str()) : std::nullopt;
    // An inner text that produces nothing declines the call, while an inner call that inserts an
    // empty text still counts as a replacement.
    if (!result)
        return SubstResult::declined();
    subst_consume_to(consumed, text, close);
    return SubstResult::replaced(std::move(*result));
}
