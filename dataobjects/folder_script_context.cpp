// The working-data context of a folder call: folder, root entity, view, selection and focused
// record, taken from a client view or from a record and a selection.
#include "dataobjects/vantrel_folder.h"

#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

namespace {

// The entity type of the record, or else of the folder, in the ANSI code page; empty when
// neither answers.
std::string EntityTypeOf(IRecordBuffer* record, IVantrelFolder* folder) {
    CComBSTR entity;
    const HRESULT hr = record != nullptr   ? record->get_EntityType(&entity)
                       : folder != nullptr ? folder->get_EntityType(&entity)
                                           : E_FAIL;
    return SUCCEEDED(hr) ? platform::com::BstrToAnsi(entity) : std::string();
}

// The setters in their fixed order: folder, root entity, active element, view, selection,
// record (which may replace folder and root entity by its own).
void Fill(VTL_DB_WD& context, IVantrelFolder* folder, const std::string& entityType,
          IViewBase* view, IVantrelSelection* selection, IRecordBuffer* record) {
    context.setIFolder(folder);
    context.setRootEntity(entityType.c_str());
    context.SetActElement(nullptr);
    context.setIView(view);
    context.setISelection(selection);
    context.setIRecordBuffer(record);
}

} // namespace

void CVantrelFolder::SetupScriptContext(IViewBase* view, IVantrelFolder* folder,
                                        VTL_DB_WD* context) {
    if (context == nullptr || (view == nullptr && folder == nullptr))
        return;
    CComPtr<IRecordBuffer> focused;
    CComPtr<IVantrelSelection> selected;
    if (view != nullptr) {
        // Only the first record of the focus counts; the focus selection itself is not kept.
        CComPtr<IVantrelSelection> focus;
        LONG count = 0;
        if (SUCCEEDED(view->get_Focus(view, &focus)) && focus != nullptr &&
            SUCCEEDED(focus->get_Count(&count)) && count >= 1 &&
            FAILED(focus->GetRecordAt(0, &focused)))
            focused.Release();
        if (FAILED(view->get_Selected(view, &selected)))
            selected.Release();
    }
    Fill(*context, folder, EntityTypeOf(focused, folder), view, selected, focused);
}

void CVantrelFolder::SetupScriptContextRec(IRecordBuffer* focused, IVantrelSelection* selected,
                                           IVantrelFolder* folder, VTL_DB_WD* context) {
    if (context == nullptr || folder == nullptr)
        return;
    Fill(*context, folder, EntityTypeOf(focused, folder), nullptr, selected, focused);
}
