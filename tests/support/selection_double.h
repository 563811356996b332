#pragma once
// A stand-in selection for tests: every method answers E_NOTIMPL unless a derived double overrides
// it. Not reference counted: the owner keeps it alive.

#include "interfaces/vantrel_selection_interface.h"

namespace testsupport {

class SelectionDouble : public IVantrelSelection {
public:
    virtual ~SelectionDouble() = default;
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    [[nodiscard]] HRESULT RemoveRecId(LONG) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT Remove(LONG) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT RemoveAll() override { return E_NOTIMPL; }
    HRESULT GetPosAtRecId(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT GetSortValueAt(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetPosNearSortValue(BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT AddANDCriterium(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT AddORCriterium(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT ClearCriteria() override { return E_NOTIMPL; }
    HRESULT SetSortFields(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT IsUpdateRunning(VARIANT_BOOL*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT DoUpdate() override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT get_Count(LONG*) override { return E_NOTIMPL; }
    HRESULT get_Folder(IVantrelFolder**) override { return E_NOTIMPL; }
    HRESULT put_Folder(IVantrelFolder*) override { return E_NOTIMPL; }
    HRESULT Clone(IVantrelSelection**) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT GetRecId(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT PutRecId(LONG, LONG) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT GetRecordAt(LONG, IRecordBuffer**) override { return E_NOTIMPL; }
    HRESULT PutRecordAt(LONG, IRecordBuffer*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT GetRecordByKey(IRecordBuffer*, IRecordBuffer**, LONG*) override {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT GetRecordAtRecId(LONG, IRecordBuffer**) override { return E_NOTIMPL; }
    HRESULT And(BSTR) override { return E_NOTIMPL; }
    HRESULT Or(BSTR) override { return E_NOTIMPL; }
    HRESULT BreakUpdate() override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT EnumSelection(IRecBufFunction*) override { return E_NOTIMPL; }
    HRESULT Serialize(LONG) override { return E_NOTIMPL; }
    HRESULT DeSerialize(LONG) override { return E_NOTIMPL; }
    HRESULT HasHiddenElements(VARIANT_BOOL*) override { return E_NOTIMPL; }
};

} // namespace testsupport
