#include "client/demo_journal.h"

#include "client/client_session.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Session A in a process of its own: a record inserted, updated and deleted, and the folders of
// another base table reset. Ends the process: 0 when every change was written.
[[noreturn]] void WriteChangesAsAnotherProcess(const std::string& iniFile) {
    const CComPtr<CVANTRELUser> session = NewClientSession();
    int failed = OpenDemoSession(*session, iniFile) == nullptr ? 1 : 0;
    if (failed == 0) {
        CVantrelConnection handle(session.p, database::kDefaultConnectionName);
        const CComBSTR table(u"DOCUMENTS");
        const CComBSTR key(u"4711.00000");
        for (const int action : {2, 3})
            failed |= handle.WriteDMLLog(table, action, key) != S_OK;
        failed |= session->ResetFolder("PARTS", false) != 0;
        failed |= handle.WriteDMLLog(table, 1, key) != S_OK;
    }
    PrintLine("process " + std::to_string(getpid()) +
              (failed ? " could not write its changes (see dw_error.err)"
                      : " wrote: insert, update and delete of DOCUMENTS 4711, reset of PARTS"));
    std::fflush(stdout);
    _exit(failed);
}

const char* ActionName(int action) {
    static const char* const kNames[] = {"(unknown)", "DELETE", "INSERT", "UPDATE", "RESETFOLDERS"};
    return action >= 0 && action <= 4 ? kNames[action] : kNames[0];
}

} // namespace

void ShowChangeJournal() {
    PrintSection("Change journal");
    const auto made = MakeDemoDatabase("demo-journal-db");
    if (!made)
        return;

    // Session B: connected, its journal position at the journal's current end.
    const CComPtr<CVANTRELUser> session = NewClientSession();
    std::unique_ptr<CVantrelConnection> handle;
    CConnectionBase* entry = ConnectDemoSession(*session, made->ini_file, handle);
    if (entry == nullptr)
        return;
    if (entry->GetDMLObjectsFlag() == 0) {
        PrintLine("this database has no qel_dml_exec and DML_TEMP: it keeps no journal");
        return;
    }
    handle->DBDataSyncGetLastID();
    PrintLine("this process (" + std::to_string(getpid()) + ") starts at journal id " +
              std::to_string(entry->GetLastJournalID()));

    std::fflush(stdout);
    const pid_t writer = fork();
    if (writer == 0)
        WriteChangesAsAnotherProcess(made->ini_file);
    int status = 0;
    if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        PrintLine("the second process did not write its changes");
        return;
    }

    const HRESULT synced = handle->SyncAllConnections();
    PrintLine(std::string("data-sync run: ") + (synced == S_OK ? "S_OK" : "E_FAIL") +
              ", received in journal order:");
    for (const session::ReceivedDataChange& change : session->GetReceivedDataChanges())
        PrintLine("  " + change.baseTable + "  " + ActionName(change.action) + "  key '" +
                  change.key + "'");
    PrintLine("journal position now " + std::to_string(entry->GetLastJournalID()));
}
