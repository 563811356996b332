#include "client/demo_status.h"

#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/change_status_def_list.h"
#include "jobs/status.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <string>

namespace {

void ShowModel(STATUS& status) {
    const StatusConfig& model = status.GetConfig();
    PrintLine("statuses of the model (the job statuses come with every model):");
    for (int i = 0; i < model.CountStatuses(); ++i) {
        const StatusDef& one = model.GetStatusAt(i);
        PrintLine("  " + one.GetKey() + "  " + one.GetDisplayName() + "  (" + one.GetIcon() + ")");
    }
}

// The drawing as the first record of the demo folder with its name.
CComPtr<IRecordBuffer> StatusDemoRecord(CVANTRELUser& session) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    CComPtr<IRecordBuffer> record;
    if (FAILED(session.GetFolder(CComBSTR(u"ELEMENT"), &folder)) || !folder ||
        FAILED(folder->CreateSelection(&selection)) || !selection ||
        FAILED(selection->And(CComBSTR(u"NAME='Status demo'"))) || FAILED(selection->DoUpdate()) ||
        FAILED(selection->GetRecordAt(0, &record)))
        return nullptr;
    return record;
}

// The record's value of the field as text; "NULL" for none.
std::string FieldText(IRecordBuffer& record, const char16_t* field) {
    CComVariant value;
    if (FAILED(record.GetValue(CComVariant(field), &value)) || value.vt == VT_NULL ||
        FAILED(value.ChangeType(VT_BSTR)))
        return "NULL";
    return CComBSTR(value.bstrVal).ToAnsi();
}

void ShowRecord(STATUS& status, VTL_DB_WD& context) {
    IRecordBuffer& record = *context.getIRecordBuffer();
    PrintLine("\"Status demo\": STATUSKEY " + FieldText(record, u"STATUSKEY") + " (" +
              status.GetStatusName(&context) + "), STATUS_CHG_USER " +
              FieldText(record, u"STATUS_CHG_USER") + ", RIGHTS " + FieldText(record, u"RIGHTS"));
}

void ShowApplicable(STATUS& status, VTL_DB_WD& context) {
    ChangeStatusDefList list(&context, status.GetConfig(), status.GetStatusKey(&context));
    PrintLine("transitions that apply from " + list.GetSourceKey() + ":");
    for (int i = list.First(); i >= 0; i = list.Next())
        PrintLine(std::string("  -> ") + list.GetTargetKey());
}

void ChangeStatus(CVANTRELUser& session, VTL_DB_WD& context, const char* argument) {
    const int result = session.CallInternalFunction(&context, "___ChangeStatus", argument, nullptr);
    PrintLine(std::string("___ChangeStatus(\"") + argument + "\") -> " + std::to_string(result));
}

void ShowChangeLogRows(CVANTRELUser& session) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    if (FAILED(session.GetFolder(CComBSTR(u"VTL_LOG"), &folder)) || !folder ||
        FAILED(folder->CreateSelection(&selection)) || !selection ||
        FAILED(selection->And(CComBSTR(u"LOG_SOURCE='VTL_CHANGESTATUS'"))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IRecordBuffer> row;
        CComBSTR text;
        if (SUCCEEDED(selection->GetRecordAt(i, &row)) && row &&
            SUCCEEDED(
                row->Substitute(CComBSTR(u"#(LOG_SOURCE) by #(LOG_USERNAME): #(LOG_DATA)"), &text)))
            PrintLine("log row: " + text.ToAnsi());
    }
}

} // namespace

void ShowStatusChange() {
    PrintSection("Status change");
    const auto made = MakeDemoDatabase("demo-status", false, "demo", true);
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    STATUS& status = *session->GetStatus();
    ShowModel(status);
    const CComPtr<IRecordBuffer> record = StatusDemoRecord(*session);
    if (!record) {
        PrintDemoFailure("the drawing \"Status demo\" cannot be read (see errlog.err)");
        return;
    }
    VTL_DB_WD context;
    context.setCU(session.p);
    context.setIRecordBuffer(record);
    ShowRecord(status, context);
    ShowApplicable(status, context);
    ChangeStatus(*session, context, "-auto 00003");
    ShowRecord(status, context);
    ShowChangeLogRows(*session);
    PrintLine("the released drawing leads back only, so a second release finds nothing:");
    ChangeStatus(*session, context, "-auto 00003");
    ShowRecord(status, context);
}
