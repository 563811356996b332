// The record source of the text record writers.
#include "exchange/textrecords/record_source.h"

#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "script/vtl_db_wd.h"

namespace textrecords {

namespace {

using Records = ReadResult<CComPtr<IVantrelSelection>>;

CComPtr<IVantrelSelection> NewSelection(VTL_DB_WD& context) {
    CComPtr<IVantrelSelection> selection;
    IVantrelFolder* folder = context.getIFolder();
    if (folder == nullptr || FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
        return nullptr;
    selection->ClearCriteria();
    return selection;
}

Records AllRecords(VTL_DB_WD& context) {
    CComPtr<IVantrelSelection> selection = NewSelection(context);
    if (selection == nullptr || FAILED(selection->DoUpdate()))
        return Records::Failed();
    return Records::Of(selection);
}

Records CurrentRecord(VTL_DB_WD& context) {
    if (IRecordBuffer* record = context.getIRecordBuffer()) {
        CComPtr<IVantrelSelection> selection = NewSelection(context);
        LONG id = 0;
        if (selection == nullptr || FAILED(record->get_RecID(&id)))
            return Records::Failed();
        selection->PutRecId(-1, id);
        return Records::Of(selection);
    }
    CComPtr<IVantrelSelection> focus;
    if (IViewBase* view = context.getIView())
        view->get_Focus(view, &focus);
    return Records::Of(focus);
}

} // namespace

Records GetRecordsToWrite(VTL_DB_WD& context, RecordSource mode) {
    switch (mode) {
    case RecordSource::All:
        return AllRecords(context);
    case RecordSource::One:
        return CurrentRecord(context);
    default:
        if (IVantrelSelection* selection = context.getISelection())
            return Records::Of(CComPtr<IVantrelSelection>(selection));
        return AllRecords(context);
    }
}

} // namespace textrecords
