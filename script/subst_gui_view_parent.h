#pragma once
// substGUIViewParent in the session's normal list: "(GUIViewParent [:]TEXT)" and
// "(GUIViewRoot [:]TEXT)" substitute TEXT in the context of the focused record of the parent view,
// or of the topmost view, of the client view the call runs for; without a view (or when its parent
// cannot be asked), in the context of the record that the client set as parent or root record
// ("__GuiViewParent__", "__GuiViewRoot__"). Declines whenever a view, focus or record is missing.
// Calls the client's views on the caller's thread; keeps nothing between calls.

#include "platform/com/com_ptr.h"
#include "script/subst_func.h"

struct IViewBase;
struct VTL_DB_WD;

class substGUIViewParent : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstGUIViewParent"; }
    std::string_view callPrefix() const override { return "("; }
};

// 1 when text begins with "GUIViewParent" (length 13, kind 0) or "GUIViewRoot" (length 11,
// kind 1), any case, followed by a white-space character or, after blanks, by a colon; else 0.
int parseGuiViewKeyword(const char* text, int* length, int* kind);
// The view of the kind for the context's view: kind 0 its parent (null when it has none), kind 1
// the topmost view above it (the view itself without a parent; in a cycle of parents the first
// view met twice). 0 when a view was determined; 1 when the context has no view or the view's
// parent cannot be asked.
int findGuiView(VTL_DB_WD* context, int kind, CComPtr<IViewBase>& view);
