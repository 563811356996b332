/*
 * Shows selections and records that a session keeps under names. ShowNamedObjects logs in once and
 * passes the same session and folder on: ShowNamedSelection stores a selection and uses it in
 * substituted text, ShowNamedRecord fills and inserts a record by its name, and
 * ShowClientInterface stores and fetches one through the COM interface. Substituted and Field turn
 * results into printable text for them.
 */
#include "client/demo_named_objects.h"

#include "base/heap_text.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "dataobjects/named_record_buffer.h"
#include "dataobjects/named_selection.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <string>

namespace {

// Each text is expanded in a new context that holds only the session. The result is heap text, so
// it is copied and then released with str_free; a null result gives an empty string.
std::string Substituted(CVANTRELUser& session, const char* text) {
    VTL_DB_WD context;
    context.setCU(&session);
    char* result = heap_text_failure_as_none(session.SubstituteFunctions(&context, text));
    const std::string out = result != nullptr ? result : "";
    str_free(&result);
    return out;
}

std::string Field(IRecordBuffer* record, const char16_t* field) {
    CComVariant value;
    // A database NULL cannot be changed to a string, so it takes the same way out as a field that
    // cannot be read.
    if (FAILED(record->GetValue(CComVariant(field), &value)) || FAILED(value.ChangeType(VT_BSTR)))
        return "NULL";
    return CComBSTR(value.bstrVal).ToAnsi();
}

void ShowNamedSelection(CVANTRELUser& session, CVantrelFolder& folder) {
    NamedSelection& selections = *session.GetNamedSelections();
    CComPtr<IVantrelSelection> dear;
    if (FAILED(folder.CreateSelection(&dear)) || FAILED(dear->And(CComBSTR(u"PRICE > 1"))) ||
        FAILED(dear->DoUpdate())) {
        PrintDemoFailure("no selection of DEMO_DOCUMENT (see errlog.err)");
        return;
    }
    selections.Selection_Create(&folder, "Dear");
    PrintLine("AddSelection(\"Dear\", documents with PRICE > 1) -> " +
              std::to_string(selections.AddSelection("Dear", dear)));
    // This name is created but given no selection, so the dump below covers a filled and an
    // unfilled one.
    selections.Selection_Create(&folder, "Empty");
    for (const char* text : {"#(selection:Dear)", "#(selectioninfo Dear first: #(TITLE))"})
        PrintLine(std::string(text) + "  ->  " + Substituted(session, text));
    // The temporary file is removed when it is closed, so nothing has to be deleted afterwards.
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        return;
    selections.Dump(file);
    // A stream that has been written must be repositioned before it is read, and reading has to
    // start at the beginning of the dump.
    std::rewind(file);
    char line[256];
    // A line of more than 255 characters arrives in pieces and is printed as several lines. Only
    // the piece that holds the newline has it removed.
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        PrintLine("  " + text);
    }
    std::fclose(file);
}

void ShowNamedRecord(CVANTRELUser& session, CVantrelFolder& folder) {
    NamedRecordBuffer& records = *session.GetNamedRecordBuffers();
    PrintLine("RecordBuffer_Create(DEMO_DOCUMENT, \"NewDoc\") -> " +
              std::to_string(records.RecordBuffer_Create(&folder, "NewDoc")));
    // Both values are passed as text, and they are set before Insert so that the new row contains
    // them.
    records.Set("NewDoc", "TITLE", "Gear");
    records.Set("NewDoc", "PRICE", "7.5");
    PrintLine("Set TITLE and PRICE, Insert -> " + std::to_string(records.Insert("NewDoc")));
    CComPtr<IRecordBuffer> inserted;
    // The record was created as "NewDoc", so this line appears only if the lower-case spelling
    // finds it. Its QELKEY was not set here.
    if (records.Get("newdoc", &inserted) == 0)
        PrintLine("the named record \"newdoc\": QELKEY=" + Field(inserted, u"QELKEY") +
                  " TITLE=" + Field(inserted, u"TITLE") + " PRICE=" + Field(inserted, u"PRICE"));
}

void ShowClientInterface(CVANTRELUser& session) {
    CComPtr<IVantrelUser> user;
    CComPtr<IVantrelFolder> folder;
    CComPtr<IRecordBuffer> record;
    // From here on the work goes through the interface pointer, not the class, and each call in
    // the chain depends on the pointer obtained before it.
    if (session.QueryInterface(IID_IVantrelUser, reinterpret_cast<void**>(&user)) != S_OK ||
        FAILED(user->GetFolder(CComBSTR(u"DEMO_DOCUMENT"), &folder)) ||
        FAILED(folder->CreateBuffer(&record)))
        return PrintDemoFailure("no record of the client interface (see errlog.err)");
    record->SetValue(CComVariant(u"TITLE"), CComVariant(u"A client's record"));
    CComBSTR name;
    const HRESULT copied = user->CopyToNamedRecord(record, &name);
    PrintLine("CopyToNamedRecord -> " + std::string(SUCCEEDED(copied) ? "S_OK" : "failed") +
              ", name " + name.ToAnsi());
    CComPtr<IRecordBuffer> named;
    user->GetNamedRecord(name, &named);
    // Comparing the pointers tells whether the name leads to the very object that was handed in or
    // to a different one. TITLE is read only when a record came back.
    PrintLine("GetNamedRecord(\"" + name.ToAnsi() + "\") -> " +
              (named == record ? "the given record" : "another record") +
              ", TITLE=" + (named != nullptr ? Field(named, u"TITLE") : "-"));
}

} // namespace

void ShowNamedObjects() {
    PrintSection("Named objects");
    const CComPtr<CVANTRELUser> session = LogInOnDemoDocuments("demo-named-objects");
    if (!session)
        return;
    CVantrelFolder* folder = session->GetFolderByName("DEMO_DOCUMENT");
    if (folder == nullptr) {
        PrintDemoFailure("no folder on DEMO_DOCUMENT (see errlog.err)");
        return;
    }
    // The selection is made before ShowNamedRecord inserts "Gear" at 7.5, which would also meet
    // PRICE > 1.
    ShowNamedSelection(*session, *folder);
    ShowNamedRecord(*session, *folder);
    ShowClientInterface(*session);
}
