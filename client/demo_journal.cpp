#include "client/demo_journal.h"

#include "base/kernel_rights.h"
#include "client/client_session.h"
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

// Session A in a process of its own: journals an update of the demo record. Ends the process: 0
// when the row was written.
[[noreturn]] void JournalUpdateAsAnotherProcess(const std::string& iniFile) {
    const CComPtr<CVANTRELUser> session = NewClientSession();
    int failed = OpenDemoSession(*session, iniFile) == nullptr ? 1 : 0;
    if (failed == 0) {
        CVantrelConnection handle(session.p, database::kDefaultConnectionName);
        failed =
            handle.WriteDMLLog(CComBSTR(u"DEMO_DOCUMENT"), 3, CComBSTR(u"QELKEY=4711")) != S_OK;
    }
    PrintLine("process " + std::to_string(getpid()) +
              (failed ? " could not journal its change (see dw_error.err)"
                      : " journalled: update of DEMO_DOCUMENT 4711"));
    std::fflush(stdout);
    _exit(failed);
}

// Reads the record through the folder, so that the folder's cache holds it: true when read.
bool CacheDemoRecord(CVANTRELUser& session, CVantrelFolder& folder) {
    const KernelRights rights(session.GetKernelRightsCounter());
    CComPtr<IRecordBuffer> probe;
    LONG id = 0;
    CComPtr<IRecordBuffer> cached;
    return folder.CreateBuffer(&probe) == S_OK &&
           probe->SetValue(CComVariant(u"QELKEY"), CComVariant(4711.0)) == S_OK &&
           folder.buildRecID(probe, &id) == S_OK && folder.GetRecordAtRecId(id, &cached) == S_OK;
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
    handle->GetADOConnection()->Execute(
        CComBSTR(u"INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (4711, 'Pump')"), nullptr,
        adCmdText | adExecuteNoRecords);
    CVantrelFolder* folder = session->GetFolderByName("DEMO_DOCUMENT");
    if (folder == nullptr || !CacheDemoRecord(*session, *folder)) {
        PrintLine("no record of the folder DEMO_DOCUMENT (see errlog.err)");
        return;
    }
    handle->DBDataSyncGetLastID();
    PrintLine("this process (" + std::to_string(getpid()) +
              ") holds DEMO_DOCUMENT 4711 in its folder and starts at journal id " +
              std::to_string(entry->GetLastJournalID()));
    CIntervalTaskList& tasks = session->GetIntervalTaskList();
    tasks.SetTrace(true);
    tasks.AddTask(std::make_unique<CIntervalTaskDbDatasync>(kJournalInterval), false);

    std::fflush(stdout);
    const pid_t writer = fork();
    if (writer == 0)
        JournalUpdateAsAnotherProcess(made->ini_file);
    int status = 0;
    if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        PrintLine("the second process did not journal its change");
        return;
    }

    // The first call runs the journal task, which turns the row into a task for the folder; the
    // second runs that task.
    const std::streamoff logStart = FileSize(kSyncLog);
    std::this_thread::sleep_for(std::chrono::milliseconds(kJournalInterval + 20));
    PrintLine("DbDatasync (journal) gives " + Code(session->DbDatasync()));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    PrintLine("DbDatasync (folder) gives " + Code(session->DbDatasync()));
    PrintLine(std::string(kSyncLog) + ":");
    PrintLinesFrom(kSyncLog, logStart);
    PrintLine("journal position now " + std::to_string(entry->GetLastJournalID()));
}
