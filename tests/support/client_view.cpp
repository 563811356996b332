/*
 * Answers the view and selection calls of the server from pointers and record lists fixed by the
 * test. ClientView passes its selections out through HandOut, which takes a reference for the
 * caller, and RecordListSelection does the same for its records. The pointers kept as members are
 * held without a reference, so the objects behind them must outlive these doubles, and a count
 * back at zero shows that the caller released what it took.
 */
#include "support/client_view.h"

#include "support/folder_double.h"

#include "interfaces/record_buffer_interface.h"

#include <utility>

namespace testsupport {

RecordListSelection::RecordListSelection(std::vector<IRecordBuffer*> records)
    : m_records(std::move(records)) {}

HRESULT RecordListSelection::get_Count(LONG* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = static_cast<LONG>(m_records.size());
    return S_OK;
}

HRESULT RecordListSelection::GetRecordAt(LONG Pos, IRecordBuffer** ppBuffer) {
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    // With two records the positions 0 and 1 are valid; for -1 or 2 the caller gets null and no
    // reference is taken.
    if (Pos < 0 || Pos >= static_cast<LONG>(m_records.size()))
        return E_INVALIDARG;
    *ppBuffer = m_records[static_cast<size_t>(Pos)];
    (*ppBuffer)->AddRef();
    return S_OK;
}

ClientView::ClientView(std::string name, IVantrelSelection* focus, IVantrelSelection* selected,
                       IVantrelSelection* shown)
    : m_name(std::move(name)), m_focus(focus), m_selected(selected), m_shown(shown) {}

HRESULT ClientView::get_Name(BSTR* pVal) {
    return OutText(m_name, pVal);
}

HRESULT ClientView::HandOut(IVantrelSelection* selection, IVantrelSelection** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = selection;
    // The out pointer is already null here, so a failed call leaves the caller nothing to release.
    if (selection == nullptr)
        return E_FAIL;
    selection->AddRef();
    return S_OK;
}

HRESULT ClientView::get_Focus(IViewBase* pView, IVantrelSelection** pVal) {
    // Noted before the answer is known, so the argument is recorded for a call that fails as well.
    focusAskedWith = pView;
    return HandOut(m_focus, pVal);
}

HRESULT ClientView::get_Selected(IViewBase* pView, IVantrelSelection** pVal) {
    selectedAskedWith = pView;
    return HandOut(m_selected, pVal);
}

HRESULT ClientView::get_Shown(IViewBase* pView, IVantrelSelection** pVal) {
    shownAskedWith = pView;
    return HandOut(m_shown, pVal);
}

HRESULT ClientView::get_SelectedCount(LONG* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = 0;
    return m_selected != nullptr ? m_selected->get_Count(pVal) : E_FAIL;
}

HRESULT ClientView::get_Parent(IViewBase** pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = nullptr;
    if (m_parentFails)
        return E_FAIL;
    *pVal = m_parent;
    // A top-most view succeeds with a null parent, which callers can tell from the failure above.
    if (m_parent != nullptr)
        m_parent->AddRef();
    return S_OK;
}

} // namespace testsupport
