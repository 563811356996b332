#include "client/demo_folder.h"

#include "base/kernel_rights.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "session/vantrel_user.h"

#include <string>

namespace {

std::string Text(const VARIANT& value) {
    CComVariant text;
    if (value.vt == VT_NULL || FAILED(text.ChangeType(VT_BSTR, &value)))
        return "NULL";
    return CComBSTR(text.bstrVal).ToAnsi();
}

void PrintFields(CVantrelFolder& folder) {
    for (LONG i = 0; i < folder.GetFieldCount(); ++i) {
        CComBSTR name;
        FieldTypeEnum type = vtlEmpty;
        LONG length = 0, decimals = 0;
        folder.GetFieldName(i, &name);
        folder.GetFieldType(i, &type);
        folder.GetFieldLen(i, &length);
        folder.GetFieldDec(i, &decimals);
        PrintLine("  " + name.ToAnsi() + ": type " + std::to_string(type) + ", length " +
                  std::to_string(length) + ", decimals " + std::to_string(decimals));
    }
}

void PrintRecord(const char* how, IRecordBuffer* record) {
    std::string line = std::string(how) + ":";
    for (const char16_t* field : {u"QELKEY", u"TITLE", u"PRICE", u"RELEASED"}) {
        CComVariant value;
        record->GetValue(CComVariant(field), &value);
        line += " " + CComBSTR(field).ToAnsi() + "=" + Text(value);
    }
    PrintLine(line);
}

void ReadBack(CVANTRELUser& session) {
    CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
    if (folder == nullptr) {
        PrintDemoFailure("no folder on DEMO_DOCUMENT (see errlog.err)");
        return;
    }
    PrintLine("fields of DEMO_DOCUMENT:");
    PrintFields(*folder);

    // The key values in a new record; the folder reads the stored record of that key.
    CComPtr<IRecordBuffer> key;
    if (FAILED(folder->CreateBuffer(&key)))
        return PrintDemoFailure("no record buffer (see errlog.err)");
    {
        const KernelRights rights(session.GetKernelRightsCounter());
        key->SetValue(CComVariant(u"QELKEY"), CComVariant(4711.0));
    }
    CComPtr<IRecordBuffer> byKey;
    LONG count = 0;
    const HRESULT found = folder->GetRecordByKey(key, &byKey, &count);
    if (FAILED(found) || byKey == nullptr)
        return PrintDemoFailure("the record of key 4711 cannot be read (see errlog.err)");
    PrintRecord("by key", byKey);

    LONG id = 0;
    byKey->get_RecID(&id);
    CComPtr<IRecordBuffer> byId, again;
    if (FAILED(folder->GetRecordAtRecId(id, &byId)) || byId == nullptr)
        return PrintDemoFailure("record id " + std::to_string(id) +
                                " cannot be read (see errlog.err)");
    PrintRecord(("by record id " + std::to_string(id)).c_str(), byId);
    if (FAILED(folder->GetRecordAtRecId(id, &again)) || again == nullptr)
        return PrintDemoFailure("record id " + std::to_string(id) +
                                " cannot be read again (see errlog.err)");
    PrintLine(std::string("read again: ") +
              (again == byId ? "the same record, from the folder's cache" : "a new record"));
}

} // namespace

void ShowFolder() {
    PrintSection("Folder");
    const auto demo = ConnectNewDemoDatabase("demo-folder");
    if (!demo)
        return;
    const auto& [session, handle] = *demo;
    try {
        handle->GetADOConnection()->Execute(
            CComBSTR(u"INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE, RELEASED) VALUES (4711, "
                     u"'Pump manual', 19.9, '2009-01-14 10:30:00')"),
            nullptr, adCmdText | adExecuteNoRecords);
        ReadBack(*session);
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
