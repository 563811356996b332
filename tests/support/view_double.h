#pragma once
// A stand-in client view for tests: every method answers E_NOTIMPL unless a derived double
// overrides it. Not reference counted: the owner keeps it alive.

#include "interfaces/view_base_interface.h"

namespace testsupport {

class ViewDouble : public IViewBase {
public:
    virtual ~ViewDouble() = default;
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Selected(IViewBase*, IVantrelSelection**) override { return E_NOTIMPL; }
    HRESULT get_Focus(IViewBase*, IVantrelSelection**) override { return E_NOTIMPL; }
    HRESULT get_Parent(IViewBase**) override { return E_NOTIMPL; }
    HRESULT NotifyAction(LONG, BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT get_Shown(IViewBase*, IVantrelSelection**) override { return E_NOTIMPL; }
    HRESULT SelectNone() override { return E_NOTIMPL; }
    HRESULT Focus(LONG) override { return E_NOTIMPL; }
    HRESULT SelectAll() override { return E_NOTIMPL; }
    HRESULT SelectInvert() override { return E_NOTIMPL; }
    HRESULT SelectSet(LONG) override { return E_NOTIMPL; }
    HRESULT SelectRemove(LONG) override { return E_NOTIMPL; }
    HRESULT SelectToggle(LONG) override { return E_NOTIMPL; }
    HRESULT DoRefresh() override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT DoUpdate() override { return E_NOTIMPL; }
    HRESULT get_ChildrenCount(LONG*) override { return E_NOTIMPL; }
    HRESULT get_ActiveChild(LONG*) override { return E_NOTIMPL; }
    HRESULT put_ActiveChild(LONG) override { return E_NOTIMPL; }
    HRESULT get_Folder(IVantrelFolder**) override { return E_NOTIMPL; }
    HRESULT get_SelectedCount(LONG*) override { return E_NOTIMPL; }
};

} // namespace testsupport
