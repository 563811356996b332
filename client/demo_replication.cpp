/*
 * Fills a demo database with four sites, five documents, their site links and a queue row, then
 * logs in at site B and asks the session's ReplicationInfo about routes, file information and
 * states. The data is written over a separate session before that login. The order of the display
 * steps matters too: ShowFileInformation writes to B's link of document 1002, and ShowStates
 * reports on the documents after that change. Database errors are caught and printed both while
 * writing and while showing.
 */
#include "client/demo_replication.h"

#include "base/file_ops.h"
#include "client/client_session.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "jobs/replication_info.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "script/qelenv.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::com::AnsiToWide;
using platform::com::WideToAnsi;

// The sites, and the documents of the demo document type DEMODOC (which is made to replicate its
// main file) with their site links and one queued file, written as another client writes them.
// The documents carry a file name, so that the document type finds their files. ROOT, the home
// site of most of them, recorded their main file's size and time; B's copies of 1003 and 1004 are
// older. One row a statement, as the server of the default version takes them.
const char* const kStatements[] = {
    "INSERT INTO LOCATION (QELKEY, IDENT, PUBLISHER) VALUES (501, 'ROOT', NULL)",
    "INSERT INTO LOCATION (QELKEY, IDENT, PUBLISHER) VALUES (502, 'A', 'ROOT')",
    "INSERT INTO LOCATION (QELKEY, IDENT, PUBLISHER) VALUES (503, 'B', 'A')",
    "INSERT INTO LOCATION (QELKEY, IDENT, PUBLISHER) VALUES (504, 'C', 'ROOT')",
    "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) "
    "SELECT k.QELKEY + 1, 2, 'A', 'REPLICATE0', 'TRUE', c.QELKEY FROM QELKEY k, CONFIGURATION2 c "
    "WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.NAME = 'DEMODOC'",
    "UPDATE QELKEY SET QELKEY = QELKEY + 1",
    "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_ORIG_AT, FILE_NAME) VALUES "
    "(1001, 'QEL.DOC', 'made at B', 'DEMODOC', 'B', 'repl-1001')",
    "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_ORIG_AT, FILE_NAME) VALUES "
    "(1002, 'QEL.DOC', 'copied to B', 'DEMODOC', 'ROOT', 'repl-1002')",
    "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_ORIG_AT, FILE_NAME) VALUES "
    "(1003, 'QEL.DOC', 'old copy at B', 'DEMODOC', 'ROOT', 'repl-1003')",
    "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_ORIG_AT, FILE_NAME) VALUES "
    "(1004, 'QEL.DOC', 'old copy at B, new one queued', 'DEMODOC', 'ROOT', 'repl-1004')",
    "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_ORIG_AT, FILE_NAME) VALUES "
    "(1005, 'QEL.DOC', 'not sent to B', 'DEMODOC', 'ROOT', 'repl-1005')",
    "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION, "
    "LONG_DESC) VALUES "
    "(2011, 1001, 503, 'QEL.XREF.DOC.LOCATION', '0', NULL)",
    "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION, "
    "LONG_DESC) VALUES "
    "(2021, 1002, 501, 'QEL.XREF.DOC.LOCATION', '0', '(ROOT) (0=1231936000 52431)')",
    "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION, "
    "LONG_DESC) VALUES "
    "(2022, 1002, 503, 'QEL.XREF.DOC.LOCATION', '0', NULL)",
    "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION, "
    "LONG_DESC) VALUES "
    "(2031, 1003, 501, 'QEL.XREF.DOC.LOCATION', '0', '(ROOT) (0=1231936000 52431)')",
    "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION, "
    "LONG_DESC) VALUES "
    "(2032, 1003, 503, 'QEL.XREF.DOC.LOCATION', '0', '(B) (0=1231900000 50000)')",
    "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION, "
    "LONG_DESC) VALUES "
    "(2041, 1004, 501, 'QEL.XREF.DOC.LOCATION', '0', '(ROOT) (0=1231936000 52431)')",
    "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION, "
    "LONG_DESC) VALUES "
    "(2042, 1004, 503, 'QEL.XREF.DOC.LOCATION', '0', '(B) (0=1231900000 50000)')",
    "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION, "
    "LONG_DESC) VALUES "
    "(2051, 1005, 501, 'QEL.XREF.DOC.LOCATION', '0', '(ROOT) (0=1231936000 52431)')",
    "INSERT INTO REPLICATOR_QUEUE (QELKEY, FKQELKEY, REPLICATION_TYPE, FINALLOCATION, "
    "DESTLOCATION, REPL_FILENR) VALUES (3001, 1004, 16, 'B', 'B', 0)",
};

// Writes the demo data on a connection of its own; false, with the reason printed, on failure.
bool WriteDemoData(const tools::DatabaseSetupResult& made) {
    // This session serves only the writing and is let go when the function returns. In
    // DemoConnection the handle is declared after the session, so it is destroyed first, while the
    // session it was opened for is still there.
    DemoConnection demo{NewClientSession(), nullptr};
    if (ConnectDemoSession(*demo.session, made.ini_file, demo.handle) == nullptr)
        return false;
    try {
        // The statements depend on their order: the CONFIGURATION2 row takes the value in the
        // table QELKEY plus one, and the next statement raises that value to match. With 700 in
        // the table the row gets key 701 and the table then holds 701, so the two agree. The first
        // error ends the loop.
        for (const char* statement : kStatements)
            demo.handle->GetADOConnection()->Execute(CComBSTR(std::string_view(statement)), nullptr,
                                                     adCmdText | adExecuteNoRecords);
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
        return false;
    }
    // The main files of the documents, where the document type DEMODOC looks for them.
    // The files only furnish the demonstration: a folder that cannot be made leaves them out, as
    // a failed open does.
    (void)f_mkpath("documents/originals/");
    // The names match FILE_NAME in the rows above, 1003 giving repl-1003.txt. Each file holds one
    // short line, so its real size has nothing to do with the 52431 and 50000 in the link texts.
    for (int key = 1001; key <= 1005; ++key) {
        if (std::FILE* file = std::fopen(
                ("documents/originals/repl-" + std::to_string(key) + ".txt").c_str(), "w")) {
            std::fputs("A replicated document\n", file);
            std::fclose(file);
        }
    }
    return true;
}

std::string Text(const std::u16string& text) {
    return WideToAnsi(text);
}

void ShowRoutes(ReplicationInfo& replication) {
    for (const char* site : {"B", "C", "ROOT"}) {
        std::vector<std::u16string> route;
        replication.GetSiteRoute(AnsiToWide(site), route);
        std::string text;
        for (const std::u16string& step : route)
            text += (text.empty() ? "" : " -> ") + Text(step);
        PrintLine(std::string("route of ") + site + ": " + text);
    }
    // The pairs cover different positions in the tree: B to C crosses from one branch to another,
    // A to B is one step down, ROOT to B is two steps down through A, and B to B stays where it
    // is.
    const std::pair<const char*, const char*> kWays[] = {
        {"B", "C"}, {"A", "B"}, {"ROOT", "B"}, {"B", "B"}};
    for (const auto& [from, to] : kWays) {
        std::u16string next;
        const HRESULT hr = replication.GetNextRelaySite(AnsiToWide(from), AnsiToWide(to), next);
        PrintLine(std::string("from ") + from + " to " + to + " the next site is " +
                  (SUCCEEDED(hr) ? Text(next) : "(none)"));
    }
}

// The document of the key as the folder of all documents reads it; null when it is not there.
CComPtr<IRecordBuffer> Document(CVANTRELUser& session, int key) {
    // The folder comes back as a plain pointer and is not released here, unlike the selection and
    // the record. The condition has to be set before DoUpdate, and DoUpdate has to run before a
    // record is taken. The chain of tests stops at the first failure, so no later call works on a
    // null selection.
    CVantrelFolder* folder = session.GetFolderByName("Folder_All_Document");
    CComPtr<IVantrelSelection> selection;
    CComPtr<IRecordBuffer> record;
    if (folder == nullptr || FAILED(folder->CreateSelection(&selection)) ||
        FAILED(selection->And(CComBSTR(std::string_view("QELKEY=" + std::to_string(key))))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->GetRecordAt(0, &record)))
        return nullptr;
    return record;
}

void ShowFileInformation(CVANTRELUser& session, ReplicationInfo& replication,
                         CVantrelConnection& handle) {
    CComPtr<IRecordBuffer> document = Document(session, 1002);
    ReplFileInfo table;
    // These are the two numbers in ROOT's link 2021 for the same document, in the opposite order:
    // the link text has 1231936000 first. B is thus given the same pair as ROOT, and the last line
    // of this method asks whether B's copy now counts as current.
    table.entries[0] = {u"", 52431, 1231936000};
    const bool written = document && replication.FileInfoUpdate(document, table);
    PrintLine(std::string("B records the main file of document 1002: FileInfoUpdate -> ") +
              (written ? "true" : "false"));
    // Link 2022 joins document 1002 to site 503, which is B, and starts with a null LONG_DESC.
    // Reading the row by SQL shows the stored text itself, independent of ReplicationInfo.
    _RecordsetPtr rows = handle.GetADOConnection()->Execute(
        CComBSTR(u"SELECT LONG_DESC FROM XREF_ELEMENT WHERE QELKEY = 2022"), nullptr, adCmdText);
    CComVariant text =
        rows->GetEOF() ? CComVariant() : rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
    PrintLine("its site link now holds: " +
              (SUCCEEDED(text.ChangeType(VT_BSTR)) ? CComBSTR(text.bstrVal).ToAnsi() : "(none)"));
    PrintLine(std::string("read back, B's copy is current: ") +
              (document && replication.IsFileInfoCurrentHere(document, 0) ? "true" : "false"));
}

// The five documents differ in what their links say. For B, 1003 and 1004 hold 1231900000 against
// ROOT's 1231936000, which is 36000 less, and 1004 also has a row in the queue; 1005 has no link
// to B, and 1001 has a link to B alone. A document that cannot be read is passed over.
void ShowStates(CVANTRELUser& session, ReplicationInfo& replication) {
    for (int key = 1001; key <= 1005; ++key) {
        CComPtr<IRecordBuffer> document = Document(session, key);
        if (!document)
            continue;
        std::u16string text;
        std::u16string icon;
        replication.GetReplStateText(document, text);
        replication.GetReplStateIcon(document, icon);
        PrintLine("document " + std::to_string(key) + ": state " +
                  std::to_string(replication.GetReplState(document)) + " \"" + Text(text) +
                  "\", icon " + Text(icon));
    }
}

} // namespace

void ShowReplication() {
    PrintSection("Replication");
    // The REPLICATE0 statement selects the DEMODOC row to insert below it. Without that row it
    // would add nothing and raise no error, so this call asks for the demo configuration.
    const auto made = MakeDemoDatabase("demo-replication", false, "demo", true);
    if (!made || !WriteDemoData(*made))
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made, "-DLOCATION=B");
    if (!session)
        return;
    try {
        ReplicationInfo& replication = *session->GetReplicationInfo();
        ShowRoutes(replication);
        // The start option gives only the site's name, not its key; B's row in LOCATION has the
        // key 503.
        PrintLine("the session at site B: LOCATION_QELKEY=" +
                  session->GetEnvironment().get("LOCATION_QELKEY").value_or("(unset)") +
                  (session->GetEnvironment().isReadonly("LOCATION_QELKEY") ? " (read-only)" : ""));
        CVantrelConnection handle(session.p, "QELDefaultConnection");
        ShowFileInformation(*session, replication, handle);
        ShowStates(*session, replication);
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
