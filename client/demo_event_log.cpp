#include "client/demo_event_log.h"

#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/ado/connection.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_error.h"
#include "session/vantrel_user.h"
#include "tools/server_connection.h"

#include <string>

namespace {

// The log text is shown up to this many characters.
constexpr std::size_t kShownData = 60;

std::string Text(const VARIANT& value) {
    CComVariant text;
    if (value.vt == VT_NULL || FAILED(text.ChangeType(VT_BSTR, &value)))
        return "NULL";
    return CComBSTR(text.bstrVal).ToAnsi();
}

// The demo user's session: the document of key 4711 read through the demo folder by its key,
// retitled and written.
void UpdateDocument(CVANTRELUser& session) {
    CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
    CComPtr<IRecordBuffer> key;
    if (folder == nullptr || FAILED(folder->CreateBuffer(&key))) {
        PrintDemoFailure("no folder on DEMO_DOCUMENT (see errlog.err)");
        return;
    }
    CComPtr<IRecordBuffer> record;
    LONG count = 0;
    if (FAILED(key->SetValue(CComVariant(u"QELKEY"), CComVariant(4711.0))) ||
        FAILED(folder->GetRecordByKey(key, &record, &count)) || record == nullptr) {
        PrintDemoFailure("the document 4711 cannot be read (see errlog.err)");
        return;
    }
    record->SetValue(CComVariant(u"TITLE"), CComVariant(u"Pump manual, 2nd edition"));
    const HRESULT result = record->Update();
    PrintLine("update of document 4711 -> " + std::to_string(result) +
              (result == S_OK ? "" : " (see dw_error.err)"));
}

void PrintLogRows(_ConnectionPtr& connection) {
    PrintLine("VTL_LOG: LOG_SOURCE | LOG_USERNAME | LOG_COMPUTERID | LOG_DATA");
    _RecordsetPtr rows = connection->Execute(
        CComBSTR(u"SELECT LOG_SOURCE, LOG_USERNAME, LOG_COMPUTERID, LOG_DATA FROM VTL_LOG "
                 u"ORDER BY QELKEY"),
        nullptr, adCmdText);
    for (; !rows->GetEOF(); rows->MoveNext()) {
        std::string line = " ";
        for (long column = 0; column < 4; ++column) {
            std::string text = Text(rows->GetFields()->GetItem(CComVariant(column))->GetValue());
            if (text.size() > kShownData)
                text.resize(kShownData);
            line += (column == 0 ? " " : " | ") + text;
        }
        PrintLine(line);
    }
}

} // namespace

void ShowEventLog() {
    PrintSection("Event log");
    // The demo configuration holds the log's folder, which its users may only read.
    const auto made = MakeDemoDatabase("demo-event-log", false, "demo", true);
    if (!made)
        return;
    try {
        // The server login reads the log whoever wrote it.
        _ConnectionPtr server = tools::OpenServerConnection(*made);
        server->Execute(CComBSTR(u"INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (4711, "
                                 u"'Pump manual')"),
                        nullptr, adCmdText | adExecuteNoRecords);
        {
            CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
            if (!session)
                return;
            PrintLine("the demo user logged in on computer " + session->GetComputerID());
            UpdateDocument(*session);
        } // the session ends with its last reference
        PrintLine("the session has ended");
        PrintLogRows(server);
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
