#include "client/demo_journal.h"

#include "base/ini_file.h"
#include "client/terminal.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "platform/crypto/key_file.h"
#include "platform/dbserver/database_setup.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A session with the ini file and its default connection entry, as the login makes them; null
// when the entry cannot be made.
CConnectionBase* OpenSession(CVANTRELUser& session, const std::string& iniFile) {
    session.SetIniFile(std::make_unique<IniFile>(iniFile.c_str(), 1));
    session.GetDatabaseAccessItem().SetIniFile(session.GetIniFile());
    CConnectionList& connections = session.GetConnectionHandles();
    std::unique_ptr<CConnectionBase> entry = CConnectionFactory::GetInstance().CreateConnection(
        &session, database::kDefaultConnectionName);
    if (!entry || !connections.AddConnection(std::move(entry), database::kDefaultConnectionName))
        return nullptr;
    CConnectionBase* defaultEntry = connections.GetConnectionById(0);
    defaultEntry->ReadConnectString(&session);
    defaultEntry->ReadDBUserFromIni(&session);
    return defaultEntry;
}

// Session A in a process of its own: a record inserted, updated and deleted, and the folders of
// another base table reset. Ends the process: 0 when every change was written.
[[noreturn]] void WriteChangesAsAnotherProcess(const std::string& iniFile) {
    CVANTRELUser session;
    int failed = OpenSession(session, iniFile) == nullptr ? 1 : 0;
    if (failed == 0) {
        CVantrelConnection handle(&session, database::kDefaultConnectionName);
        const CComBSTR table(u"DOCUMENTS");
        const CComBSTR key(u"4711.00000");
        for (const int action : {2, 3})
            failed |= handle.WriteDMLLog(table, action, key) != S_OK;
        failed |= session.ResetFolder("PARTS", false) != 0;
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
    platform::dbserver::DatabaseSetup setup;
    setup.folder = "demo-journal-db";
    setup.key_file = platform::crypto::key_file_path();
    platform::dbserver::DatabaseSetupResult made;
    try {
        made = platform::dbserver::CreateDatabase(setup);
    } catch (const std::exception& e) {
        PrintLine(std::string("cannot create the demo database: ") + e.what());
        return;
    }

    // Session B: connected, its journal position at the journal's current end.
    CVANTRELUser session;
    CConnectionBase* entry = OpenSession(session, made.ini_file);
    if (entry == nullptr) {
        PrintLine("no default connection can be made (see errlog.err)");
        return;
    }
    CVantrelConnection handle(&session, database::kDefaultConnectionName);
    if (!handle.Reconnect()) {
        PrintLine("the connection could not be opened: " + entry->GetLastErrorText());
        return;
    }
    entry->CheckSystemObjects(&session, handle.GetADOConnection());
    if (entry->GetDMLObjectsFlag() == 0) {
        PrintLine("this database has no qel_dml_exec and DML_TEMP: it keeps no journal");
        return;
    }
    handle.DBDataSyncGetLastID();
    PrintLine("this process (" + std::to_string(getpid()) + ") starts at journal id " +
              std::to_string(entry->GetLastJournalID()));

    std::fflush(stdout);
    const pid_t writer = fork();
    if (writer == 0)
        WriteChangesAsAnotherProcess(made.ini_file);
    int status = 0;
    if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        PrintLine("the second process did not write its changes");
        return;
    }

    const HRESULT synced = handle.SyncAllConnections();
    PrintLine(std::string("data-sync run: ") + (synced == S_OK ? "S_OK" : "E_FAIL") +
              ", received in journal order:");
    for (const session::ReceivedDataChange& change : session.GetReceivedDataChanges())
        PrintLine("  " + change.baseTable + "  " + ActionName(change.action) + "  key '" +
                  change.key + "'");
    PrintLine("journal position now " + std::to_string(entry->GetLastJournalID()));
}
