#include "client/demo_journal.h"

#include "base/kernel_rights.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "jobs/interval_task_db_datasync.h"
#include "jobs/interval_task_list.h"
#include "session/vantrel_user.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kSyncLog = "SyncLog.txt";
// The journal task's interval: its first run is due this long after it is added.
constexpr int kJournalInterval = 200;
// The folder's tasks run one per call; more calls than changes are never needed.
constexpr int kMaxFolderCalls = 10;
// The demo records: the other process updates the first and deletes the second.
constexpr double kUpdatedKey = 4711;
constexpr double kDeletedKey = 4712;

// The demo record of the key read through the folder, so that the folder's cache holds it; null
// when it cannot be read. The caller holds the kernel rights.
CComPtr<IRecordBuffer> DemoRecord(CVantrelFolder& folder, double key) {
    CComPtr<IRecordBuffer> probe;
    LONG id = 0;
    CComPtr<IRecordBuffer> record;
    if (folder.CreateBuffer(&probe) != S_OK ||
        probe->SetValue(CComVariant(u"QELKEY"), CComVariant(key)) != S_OK ||
        folder.buildRecID(probe, &id) != S_OK || folder.GetRecordAtRecId(id, &record) != S_OK)
        return nullptr;
    return record;
}

// Session A in a process of its own: the demo user updates the first demo record and deletes the
// second through the demo folder, and the writes go into the journal. Ends the process: 0 when
// both rows were written.
[[noreturn]] void ChangeAsAnotherProcess(const tools::DatabaseSetupResult& made) {
    const CComPtr<CVANTRELUser> session = LogInDemoUser(made);
    CVantrelFolder* folder = session ? session->GetFolderByName("DEMO_DOCUMENT") : nullptr;
    bool written = false;
    if (folder != nullptr) {
        const KernelRights rights(session->GetKernelRightsCounter());
        CComPtr<IRecordBuffer> updated = DemoRecord(*folder, kUpdatedKey);
        CComPtr<IRecordBuffer> deleted = DemoRecord(*folder, kDeletedKey);
        written =
            updated && deleted &&
            updated->SetValue(CComVariant(u"TITLE"), CComVariant(u"Pump, 2nd edition")) == S_OK &&
            updated->Update() == S_OK && deleted->Delete() == S_OK;
    }
    PrintLine("process " + std::to_string(getpid()) +
              (written ? " updated DEMO_DOCUMENT 4711 and deleted DEMO_DOCUMENT 4712"
                       : " could not write its changes (see dw_error.err)"));
    std::fflush(stdout);
    _exit(written ? 0 : 1);
}

std::string Code(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

// The lines of the file from the byte offset on.
void PrintLinesFrom(const char* path, std::streamoff offset) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(offset);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            PrintLine("  " + line);
    }
}

std::streamoff FileSize(const char* path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<std::streamoff>(file.tellg()) : 0;
}

void Insert(CVantrelConnection& handle, const char16_t* statement) {
    handle.GetADOConnection()->Execute(CComBSTR(statement), nullptr,
                                       adCmdText | adExecuteNoRecords);
}

} // namespace

void ShowChangeJournal() {
    PrintSection("Change journal");
    const auto made = MakeDemoDatabase("demo-journal-db", false, "demo");
    if (!made)
        return;

    // Session B: the demo user, with both records in its folder and its journal position at the
    // journal's current end.
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    CVantrelConnection handle(session.p, database::kDefaultConnectionName);
    if (!handle.Reconnect()) {
        PrintDemoFailure("the connection could not be opened (see errlog.err)");
        return;
    }
    CConnectionBase* entry = session->GetDatabaseAccessItem().GetConnectionById(0);
    entry->CheckSystemObjects(session.p, handle.GetADOConnection());
    if (entry->GetDMLObjectsFlag() == 0) {
        PrintLine("this database has no qel_dml_exec and DML_TEMP: it keeps no journal");
        return;
    }
    Insert(handle, u"INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (4711, 'Pump')");
    Insert(handle, u"INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (4712, 'Valve')");
    CVantrelFolder* folder = session->GetFolderByName("DEMO_DOCUMENT");
    {
        const KernelRights rights(session->GetKernelRightsCounter());
        if (folder == nullptr || !DemoRecord(*folder, kUpdatedKey) ||
            !DemoRecord(*folder, kDeletedKey)) {
            PrintDemoFailure("no records of the folder DEMO_DOCUMENT (see errlog.err)");
            return;
        }
    }
    handle.DBDataSyncGetLastID();
    PrintLine("this process (" + std::to_string(getpid()) +
              ") holds DEMO_DOCUMENT 4711 and 4712 in its folder and starts at journal id " +
              std::to_string(entry->GetLastJournalID()));
    // The login's journal task runs every 30 seconds; the demonstration's own runs sooner.
    CIntervalTaskList& tasks = session->GetIntervalTaskList();
    tasks.DeleteAllTasks();
    tasks.SetTrace(true);
    tasks.AddTask(std::make_unique<CIntervalTaskDbDatasync>(kJournalInterval), false);

    std::fflush(stdout);
    const pid_t writer = fork();
    if (writer == 0)
        ChangeAsAnotherProcess(*made);
    int status = 0;
    if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        PrintLine("the second process did not write its changes");
        return;
    }

    // The first call runs the journal task, which turns each journalled row of the folder's table
    // into a task for the folder; each later call runs one of them, and the client is told of
    // the records.
    const std::streamoff logStart = FileSize(kSyncLog);
    std::this_thread::sleep_for(std::chrono::milliseconds(kJournalInterval + 20));
    PrintLine("DbDatasync (journal) gives " + Code(session->DbDatasync()));
    for (int call = 0; call < kMaxFolderCalls && tasks.TaskExists("ONEDATASYNC"); ++call) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PrintLine("DbDatasync (folder) gives " + Code(session->DbDatasync()));
    }
    PrintLine(std::string(kSyncLog) + ":");
    PrintLinesFrom(kSyncLog, logStart);
    PrintLine("journal position now " + std::to_string(entry->GetLastJournalID()));
}
