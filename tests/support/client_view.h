#pragma once
// A client view for tests with a name, a focus, selected and shown records (and their count), a
// parent view, and the selections it hands out: fixed lists of records answering get_Count and
// GetRecordAt. Both count the references the server takes and gives back (References), and the
// view remembers the view argument of its focus, selection and shown calls. Not deleted at zero:
// the test owns them.

#include "support/selection_double.h"
#include "support/view_double.h"

#include <string>
#include <vector>

struct IRecordBuffer;

namespace testsupport {

class RecordListSelection : public SelectionDouble {
public:
    explicit RecordListSelection(std::vector<IRecordBuffer*> records = {});

    ULONG AddRef() override { return static_cast<ULONG>(++m_references); }
    ULONG Release() override { return static_cast<ULONG>(--m_references); }
    // References taken and not yet given back.
    LONG References() const { return m_references; }
    [[nodiscard]] HRESULT get_Count(LONG* pVal) override;
    // The record at the position with a reference; E_INVALIDARG outside the list.
    [[nodiscard]] HRESULT GetRecordAt(LONG Pos, IRecordBuffer** ppBuffer) override;

private:
    std::vector<IRecordBuffer*> m_records;
    LONG m_references = 0;
};

class ClientView : public ViewDouble {
public:
    // A view of that name whose focus, selected and shown records are the selections (null: the
    // call fails with E_FAIL).
    ClientView(std::string name, IVantrelSelection* focus, IVantrelSelection* selected,
               IVantrelSelection* shown = nullptr);

    ULONG AddRef() override { return static_cast<ULONG>(++m_references); }
    ULONG Release() override { return static_cast<ULONG>(--m_references); }
    LONG References() const { return m_references; }
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT get_Focus(IViewBase* pView, IVantrelSelection** pVal) override;
    HRESULT get_Selected(IViewBase* pView, IVantrelSelection** pVal) override;
    HRESULT get_Shown(IViewBase* pView, IVantrelSelection** pVal) override;
    // The count of the selected records; E_FAIL without them.
    HRESULT get_SelectedCount(LONG* pVal) override;
    // The parent set with SetParent (null: a top-most view); E_FAIL once SetParentFails.
    HRESULT get_Parent(IViewBase** pVal) override;
    void SetParent(IViewBase* parent) { m_parent = parent; }
    void SetParentFails() { m_parentFails = true; }

    // The view argument of the last focus, selection and shown calls.
    IViewBase* focusAskedWith = nullptr;
    IViewBase* selectedAskedWith = nullptr;
    IViewBase* shownAskedWith = nullptr;

private:
    static HRESULT HandOut(IVantrelSelection* selection, IVantrelSelection** out);

    std::string m_name;
    IVantrelSelection* m_focus;
    IVantrelSelection* m_selected;
    IVantrelSelection* m_shown;
    IViewBase* m_parent = nullptr;
    bool m_parentFails = false;
    LONG m_references = 0;
};

} // namespace testsupport
