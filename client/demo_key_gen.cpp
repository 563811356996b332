/*
 * Requests new keys for one field through a folder and prints each key with the Errorlevel that
 * goes with it. DrawOnNewDatabase connects to a new database and DrawKeys runs the same requests
 * on it, first for MS SQL and then for Oracle, so the two outputs can be compared line by line.
 */
#include "client/demo_key_gen.h"

#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "session/vantrel_user.h"

#include <string>

namespace {

void DrawKeys(CVANTRELUser& session) {
    CComPtr<CVantrelFolder> folder;
    // Attach takes over the reference that CreateFolder returns without adding one, so the smart
    // pointer's release is the matching one.
    folder.Attach(CVantrelFolder::CreateFolder(u"DEMO_DOCUMENT", &session));
    if (!folder || !folder->IsReady()) {
        PrintDemoFailure("no folder on DEMO_DOCUMENT (see errlog.err)");
        return;
    }
    // Each request stands twice in a row, so its second key can be compared with the first.
    for (const char* argument : {"TITLE='DOC-0000',D0:4:4", "TITLE='DOC-0000',D0:4:4",
                                 "TITLE='Manual',X", "TITLE='Manual',X"}) {
        CComBSTR key;
        const HRESULT result = folder->GetNewKey(CComBSTR(std::string_view(argument)), &key);
        const std::string errorlevel =
            session.GetEnvironment().get("Errorlevel").value_or("(unset)");
        PrintLine(std::string("  ") + argument + " -> " +
                  (SUCCEEDED(result) ? "\"" + key.ToAnsi() + "\", Errorlevel " + errorlevel
                                     : "failed (see errlog.err)"));
    }
}

void DrawOnNewDatabase(bool oracle) {
    PrintSection(oracle ? "Key generation (Oracle)" : "Key generation (MS SQL)");
    const auto demo =
        ConnectNewDemoDatabase(oracle ? "demo-keygen-oracle" : "demo-keygen-mssql", oracle);
    if (!demo)
        return;
    // The bindings refer into demo, which keeps the session and the handle alive until the
    // function returns.
    const auto& [session, handle] = *demo;
    PrintLine("new keys of DEMO_DOCUMENT.TITLE (a second request starts from the last key):");
    DrawKeys(*session);
}

} // namespace

void ShowKeyGeneration() {
    DrawOnNewDatabase(false);
    DrawOnNewDatabase(true);
}
