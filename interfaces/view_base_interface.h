#pragma once
// IViewBase, the client's interface of one of its views (a list or form opened from a view
// definition). Implemented by the client; the server calls it on the client's thread. The
// methods the server uses so far follow IDispatch in this order; the others join at their places.

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

struct IVantrelSelection;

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
};
