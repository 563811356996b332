#pragma once
// IViewBase, the client's interface of one of its views (a list or form opened from a view
// definition). Implemented by the client; the server calls it on the client's thread. The
// methods the server uses so far follow IDispatch in this order; the others join at their places.

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

struct IVantrelFolder;
struct IVantrelSelection;

// A client hands a view to the server in a text as the hexadecimal digits ("%lX") of the handle
// it registered for the view under this kind (platform/com/object_handles.h); the server resolves
// the handle and hands the text back.
inline constexpr const char* kViewHandleKind = "IViewBase";

// {D3E6B1A8-42C7-4F15-8E9A-6B0C5D7F2E13}
inline constexpr IID IID_IViewBase = {
    0xD3E6B1A8, 0x42C7, 0x4F15, {0x8E, 0x9A, 0x6B, 0x0C, 0x5D, 0x7F, 0x2E, 0x13}};

struct IViewBase : IDispatch {
    static constexpr const IID& kIid = IID_IViewBase;

    // The name of the view definition the view was opened from.
    virtual HRESULT get_Name(BSTR* pVal) = 0;
    // The records selected in the view; the view passes itself as pView.
    virtual HRESULT get_Selected(IViewBase* pView, IVantrelSelection** pVal) = 0;
    // The view's focused records; the view passes itself as pView.
    virtual HRESULT get_Focus(IViewBase* pView, IVantrelSelection** pVal) = 0;
    // The view that holds this one; null for a top-most view.
    virtual HRESULT get_Parent(IViewBase** pVal) = 0;
    // Asks the view to carry out an action (4: check the mandatory fields) for the table and the
    // record id; a failure means the action was refused.
    virtual HRESULT NotifyAction(LONG action, BSTR dbName, LONG RecID) = 0;
    // The records the view shows; the view passes itself as pView.
    virtual HRESULT get_Shown(IViewBase* pView, IVantrelSelection** pVal) = 0;
    // The marks of the view's records: none, then the focus moved to the record id; all; each
    // record's mark inverted; the record id's mark set, removed, toggled.
    virtual HRESULT SelectNone() = 0;
    virtual HRESULT Focus(LONG RecID) = 0;
    virtual HRESULT SelectAll() = 0;
    virtual HRESULT SelectInvert() = 0;
    virtual HRESULT SelectSet(LONG RecID) = 0;
    virtual HRESULT SelectRemove(LONG RecID) = 0;
    virtual HRESULT SelectToggle(LONG RecID) = 0;
    // Shows the records again (DoRefresh), or reads them again first (DoUpdate).
    virtual HRESULT DoRefresh() = 0;
    [[nodiscard]] virtual HRESULT DoUpdate() = 0;
    // A container view (a window of tabs): the number of its child views and the position of the
    // active one (below 0 when none is known); setting the position switches the tab, a failure
    // means the client refused the switch.
    virtual HRESULT get_ChildrenCount(LONG* pVal) = 0;
    virtual HRESULT get_ActiveChild(LONG* pVal) = 0;
    virtual HRESULT put_ActiveChild(LONG newVal) = 0;
    // The server folder whose records the view shows, with a reference for the caller.
    virtual HRESULT get_Folder(IVantrelFolder** pVal) = 0;
    // The number of records selected in the view.
    virtual HRESULT get_SelectedCount(LONG* pVal) = 0;
};
