/*
 * Runs one document through insert, read, update and delete, first on a SQL Server database and
 * then on an Oracle one, and prints the journal rows at the end of each run. The writes go through
 * a record buffer, while the reads go to the table by SQL and load the row into a new buffer, so
 * what is printed is what the server holds. Write results are printed and do not stop the run; a
 * document that cannot be read back ends the writes.
 */
#include "client/demo_record_write.h"

#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "session/vantrel_user.h"

#include <string>

namespace {

const CComBSTR kTable(u"DEMO_DOCUMENT");

std::string Text(const VARIANT& value) {
    CComVariant text;
    if (value.vt == VT_NULL || FAILED(text.ChangeType(VT_BSTR, &value)))
        return "NULL";
    return CComBSTR(text.bstrVal).ToAnsi();
}

// The demo document of the key as the folder reads it.
CComPtr<CRecordBuffer> ReadDocument(CVantrelConnection& handle, CVantrelFolder* folder,
                                    const std::string& key) {
    CRecordBuffer* made = nullptr;
    if (FAILED(CRecordBuffer::CreateInstance(&made)))
        return nullptr;
    // The smart pointer adds the first reference, so each return below releases the object or
    // passes it on.
    CComPtr<CRecordBuffer> record(made); // made with count 0
    _RecordsetPtr rows = handle.GetADOConnection()->Execute(
        CComBSTR(std::string_view("SELECT * FROM DEMO_DOCUMENT WHERE QELKEY=" + key)), nullptr,
        adCmdText);
    if (rows->GetEOF() || !record->SetFolderAndInit(folder, rows, true))
        return nullptr;
    record->SetStored();
    return record;
}

void PrintDocument(CRecordBuffer* record) {
    std::string line = " ";
    for (const char16_t* field : {u"QELKEY", u"TITLE", u"PRICE", u"RELEASED"}) {
        CComVariant value;
        record->GetValue(CComVariant(field), &value);
        line += " " + CComBSTR(field).ToAnsi() + "=" + Text(value);
    }
    PrintLine(line);
}

// The code is printed in decimal, so a failure shows as a negative number: 0x80004005 appears as
// -2147467259. Any code other than 0 gets the hint, S_FALSE (1) included.
void PrintResult(const char* write, HRESULT result) {
    PrintLine(std::string(write) + " -> " + std::to_string(result) +
              (result == 0 ? "" : " (see dw_error.err)"));
}

void PrintJournal(CVantrelConnection& handle) {
    PrintLine("journal DML_LOG:");
    _RecordsetPtr rows = handle.GetADOConnection()->Execute(
        CComBSTR(u"SELECT ID, ACTION, BASETABLE, BASE_KEY, CREATE_DATE FROM DML_LOG ORDER BY ID"),
        nullptr, adCmdText);
    for (; !rows->GetEOF(); rows->MoveNext()) {
        std::string line = " ";
        // The upper bound is the number of columns in the SELECT above, since the fields are
        // fetched by position.
        for (long column = 0; column < 5; ++column)
            line += " " + Text(rows->GetFields()->GetItem(CComVariant(column))->GetValue());
        PrintLine(line);
    }
}

void WriteDocument(CVANTRELUser& session, CVantrelConnection& handle) {
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(kTable.m_str, &session));
    CComPtr<IRecordBuffer> buffer;
    if (!folder || !folder->IsReady() || FAILED(folder->CreateBuffer(&buffer))) {
        PrintDemoFailure("no folder on DEMO_DOCUMENT (see errlog.err)");
        return;
    }
    // An apostrophe ends a quoted SQL text early unless it is doubled, so this title tests the
    // quoting. The price and the date are given as text, which leaves their conversion to the
    // layers below.
    buffer->SetValue(CComVariant(u"TITLE"), CComVariant(u"O'Brien's manual"));
    buffer->SetValue(CComVariant(u"PRICE"), CComVariant(u"19.9"));
    buffer->SetValue(CComVariant(u"RELEASED"), CComVariant(u"20090114"));
    PrintResult("insert", buffer->Insert());
    // No key was set above, so the buffer is asked for the one the insert left in it.
    CComVariant key;
    buffer->GetValue(CComVariant(u"QELKEY"), &key);
    const std::string keyText = Text(key);

    CComPtr<CRecordBuffer> stored = ReadDocument(handle, folder, keyText);
    if (!stored) {
        PrintDemoFailure("the new document cannot be read back");
        return;
    }
    PrintDocument(stored);
    stored->SetValue(CComVariant(u"TITLE"), CComVariant(u"O'Brien's manual, 2nd edition"));
    stored->SetValue(CComVariant(u"PRICE"), CComVariant(u"24.5"));
    PrintResult("update", stored->Update());
    // The delete works on a freshly read record, not on the one just updated; if the row cannot be
    // read, there is no delete.
    if (CComPtr<CRecordBuffer> updated = ReadDocument(handle, folder, keyText)) {
        PrintDocument(updated);
        PrintResult("delete", updated->Delete());
    }
}

void WriteOnNewDatabase(bool oracle) {
    PrintSection(oracle ? "Record write (Oracle)" : "Record write (MS SQL)");
    // The demo user's login gives the session the user, groups and object model from which the
    // record's rights are computed.
    const auto made =
        MakeDemoDatabase(oracle ? "demo-write-oracle" : "demo-write-mssql", oracle, "demo");
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    CVantrelConnection handle(session.p, database::kDefaultConnectionName);
    if (!handle.Reconnect()) {
        PrintDemoFailure("the connection could not be opened (see errlog.err)");
        return;
    }
    try {
        WriteDocument(*session, handle);
        // An early return from WriteDocument still leads here; a database exception skips the
        // journal.
        PrintJournal(handle);
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
} // namespace

void ShowRecordWrite() {
    WriteOnNewDatabase(false);
    WriteOnNewDatabase(true);
}
