// The in-place editing hooks of a view: whether a field of the focused record may be changed and
// the change itself, each handed to the folder's script function of that field when there is
// one ("PreUpdateField_<field>", "OnUpdateField_<field>").
#include "dataobjects/vantrel_folder.h"

#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <string>

namespace {

// The element right W (write).
constexpr int kWriteRight = 2;

// What UpdateField does after the script function's result.
enum class UpdateStep { kSetAndWrite, kDone, kWrite, kRefreshOnly, kRefused };

// The numbers are the contract with the script functions: 3, negative values and anything else not
// listed refuse the update.
UpdateStep StepOfResult(int result) {
    switch (result) {
    case 0:
        return UpdateStep::kSetAndWrite;
    case 1:
        return UpdateStep::kDone;
    case 2:
        return UpdateStep::kWrite;
    case 4:
        return UpdateStep::kRefreshOnly;
    default:
        return UpdateStep::kRefused;
    }
}

// For the field PRICE and the prefix "OnUpdateField_" this gives "OnUpdateField_PRICE".
std::string FunctionName(const char* prefix, BSTR field) {
    return prefix + CComBSTR(field).ToAnsi();
}

} // namespace

// Takes the first entry of the view's focus selection, even if several are selected. recId may be
// null when the caller doesn't need the id.
HRESULT CVantrelFolder::FocusedRecord(IViewBase* pView, CComPtr<IVantrelSelection>& selection,
                                      LONG* recId, CComPtr<IRecordBuffer>& record) {
    HRESULT hr = pView->get_Focus(pView, &selection);
    if (FAILED(hr))
        return hr;
    if (selection == nullptr)
        return E_FAIL;
    LONG count = 0;
    hr = selection->get_Count(&count);
    if (FAILED(hr))
        return hr;
    // An empty selection is a failure, since the calls below ask for entry 0.
    if (count == 0)
        return E_FAIL;
    if (recId != nullptr && FAILED(hr = selection->GetRecId(0, recId)))
        return hr;
    return selection->GetRecordAt(0, &record);
}

// *pResult is written only on success. A script function of the field decides alone, so its
// non-zero result allows the change even without the write right; the right counts only when there
// is no such function.
HRESULT CVantrelFolder::IsFieldUpdateable(IViewBase* pView, BSTR FieldName, VARIANT_BOOL* pResult) {
    if (pResult == nullptr)
        return E_POINTER;
    if (pView == nullptr)
        return E_INVALIDARG;
    CComPtr<IVantrelSelection> selection;
    CComPtr<IRecordBuffer> record;
    const HRESULT hr = FocusedRecord(pView, selection, nullptr, record);
    if (FAILED(hr))
        return hr;
    VTL_DB_WD context;
    context.setISelection(selection);
    context.setIView(pView);
    context.setIRecordBuffer(record);
    const std::string function = FunctionName("PreUpdateField_", FieldName);
    CObjectModel* model = GetObjectModel();
    bool updateable = false;
    if (model != nullptr && model->FunctionExists(&context, function.c_str()))
        updateable = model->CallFunction(&context, function.c_str(), nullptr, "") != 0;
    else
        updateable = (context.getElementRights() & kWriteRight) != 0;
    *pResult = updateable ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The script function runs first, and its result selects which of the later steps follow: setting
// the value, writing the record, invalidating the cached record.
HRESULT CVantrelFolder::UpdateField(IViewBase* pView, BSTR FieldName, VARIANT value) {
    if (pView == nullptr)
        return E_INVALIDARG;
    CComPtr<IVantrelSelection> selection;
    CComPtr<IRecordBuffer> record;
    LONG recId = 0;
    HRESULT hr = FocusedRecord(pView, selection, &recId, record);
    if (FAILED(hr))
        return hr;
    if (record == nullptr)
        return E_FAIL;
    VTL_DB_WD context;
    context.setISelection(selection);
    context.setIView(pView);
    context.setIRecordBuffer(record);
    context.setCU(m_session);
    const std::string function = FunctionName("OnUpdateField_", FieldName);
    CObjectModel* model = GetObjectModel();
    // Stays in force when the field has no script function: the value is set and written.
    UpdateStep step = UpdateStep::kSetAndWrite;
    if (model != nullptr && model->FunctionExists(&context, function.c_str())) {
        CComVariant text;
        // The text goes into a variant of its own, so SetValue below still gets the value in its
        // original type. A value that can't be converted reaches the script as a null pointer,
        // which differs from an empty text.
        const bool isText = SUCCEEDED(text.ChangeType(VT_BSTR, &value));
        const std::string argument = isText ? CComBSTR(text.bstrVal).ToAnsi() : std::string();
        step = StepOfResult(model->CallFunction(&context, function.c_str(),
                                                isText ? argument.c_str() : nullptr, ""));
    }
    if (step == UpdateStep::kRefused)
        return E_FAIL;
    // Leaves before the cache is invalidated as well, so nothing more happens after a script
    // result of 1.
    if (step == UpdateStep::kDone)
        return S_OK;
    // After a result of 2 the passed value is not set; the record is written as it stands after
    // the script.
    if (step == UpdateStep::kSetAndWrite &&
        FAILED(hr = record->SetValue(CComVariant(FieldName), value)))
        return hr;
    if (step != UpdateStep::kRefreshOnly) {
        // A write that did not succeed leaves the cached record as it is.
        hr = record->Update();
        // Stricter than FAILED: a success code such as S_FALSE also ends here and is handed to the
        // caller, with the cache not invalidated.
        if (hr != S_OK)
            return hr;
    }
    // The folder is asked of the record, so the cache invalidated belongs to the folder the record
    // names, which need not be this object.
    CComPtr<IVantrelFolder> folder;
    if (FAILED(hr = record->get_Folder(&folder)))
        return hr;
    if (folder == nullptr)
        return E_FAIL;
    // recId was read before the script and the write, so it is the id the record had in the focus
    // at the start.
    return folder->InvalidateCacheAtRecId(pView, recId);
}
