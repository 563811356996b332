// The main operations of a session against a database that fails: each runs with a file read
// failing (an I/O error; the first read of each statement in turn, as a statement fails alike at
// any of its reads), a fetch failing after a statement's 2nd, 4th, 8th, ... row (the result breaks
// off), a write failing (the first of each commit in turn), a sync failing (each in turn), or
// another program taking the database's write lock at its 1st, 2nd, ... request and holding it
// for the rest of the run, until a run meets no failure. Each run either answers non-zero with a
// reason in the error log and leaves what the operation run again (for the import its finishing
// line) makes whole, or answers 0 with everything as a run that met no failure leaves it. Each
// run is a session of the demo user in a child process on the database files as they were kept
// before the first; the test's own process reads the database file directly, between them.
// Selections read in blocks of three rows, so that a result breaks off on the selection's reader
// too.
#include "base/ini_file.h"
#include "dataobjects/read_rec_settings.h"
#include "exchange/import_package_files.h"
#include "interfaces/named_maps.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/interval_task_jobserver.h"
#include "platform/os/own_module.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/child_process.h"
#include "support/fault_vfs.h"
#include "support/kept_database.h"
#include "support/record_object.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::FaultVfs;

enum class Operation {
    Select,
    RelationLoop,
    Export,
    ImportLine,
    ElementImport,
    StatusChange,
    Link,
    RecordWrite,
    KeyGeneration,
    JobCreation,
    JobRun,
    WhereToken,
    KeyGenToken,
    DeleteRecord,
    ChangeField,
    Lock,
    UnLock,
    Passwd
};

// An operation of the sweep, its failures of each kind run in that many pieces (ctest runs them
// in parallel).
struct Swept {
    Operation operation;
    const char* name;
    int pieces = 1;
};

constexpr Swept kOperations[] = {
    {Operation::Select, "Select"},
    {Operation::RelationLoop, "RelationLoop", 2},
    {Operation::Export, "Export"},
    {Operation::ImportLine, "ImportLine", 4},
    {Operation::ElementImport, "ElementImport", 3},
    {Operation::StatusChange, "StatusChange"},
    {Operation::Link, "Link"},
    {Operation::RecordWrite, "RecordWrite"},
    {Operation::KeyGeneration, "KeyGeneration"},
    {Operation::JobCreation, "JobCreation"},
    {Operation::JobRun, "JobRun", 2},
    {Operation::WhereToken, "WhereToken"},
    {Operation::KeyGenToken, "KeyGenToken"},
    {Operation::DeleteRecord, "DeleteRecord"},
    {Operation::ChangeField, "ChangeField"},
    {Operation::Lock, "Lock"},
    {Operation::UnLock, "UnLock"},
    {Operation::Passwd, "Passwd"},
};

// The rows that await the mend of their operation: skipped, saying so. A row of no kind named
// is each kind's.
struct Awaiting {
    Operation operation;
    std::optional<FaultVfs::Operation> kind;
    const char* mend;
};

const std::vector<Awaiting> kAwaiting = {};

const Swept& Of(Operation operation) {
    for (const Swept& swept : kOperations)
        if (swept.operation == operation)
            return swept;
    return kOperations[0];
}

const char* Name(FaultVfs::Operation kind) {
    switch (kind) {
    case FaultVfs::Operation::Read:
        return "Read";
    case FaultVfs::Operation::Lock:
        return "Lock";
    case FaultVfs::Operation::Fetch:
        return "Fetch";
    case FaultVfs::Operation::WriteLock:
        return "HeldLock";
    case FaultVfs::Operation::Write:
        return "Write";
    case FaultVfs::Operation::Sync:
        return "Sync";
    }
    return "?";
}

// The parts the relation loop changes, the export's parts and the imported package's.
constexpr int kFirstLoopPart = 7001;
constexpr int kLoopParts = 12;
constexpr const char* kStagingTable = "QEL_EXP_7";

std::string ExportedPart(int key, const std::string& name, const std::string& ident) {
    return "<QELKEY>" + std::to_string(key) +
           "</QELKEY><ENTITY_TYPE>DEMO.PART</ENTITY_TYPE><NAME>" + name + "</NAME><IDENT>" + ident +
           "</IDENT><STATUSKEY>00001</STATUSKEY><QEL_MASTER_ELEMENT>1</QEL_MASTER_ELEMENT>"
           "<QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES>";
}

std::string HistoryRow(int key, const std::string& ident) {
    return "<QELKEY>" + std::to_string(key) + "</QELKEY><IDENT>" + ident +
           "</IDENT><REVISION>A</REVISION><QEL_EXP_TABLES>HISTORY_PART</QEL_EXP_TABLES>";
}

// The distinct lines of a file, sorted.
std::string DistinctLines(const fs::path& file) {
    if (!fs::exists(file))
        return "";
    std::istringstream text(testsupport::ReadFile(file.string()));
    std::set<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.insert(line.substr(0, line.find('\r')));
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

class OperationFaultsSweep
    : public logintest::LoginOnDatabase,
      public testing::WithParamInterface<std::tuple<Operation, FaultVfs::Operation, int>> {
protected:
    OperationFaultsSweep() : LoginOnDatabase(false) {}
    void SetUp() override {
        for (const Awaiting& awaiting : kAwaiting)
            if (awaiting.operation == operation() && awaiting.kind.value_or(kind()) == kind())
                GTEST_SKIP() << awaiting.mend;
        MakeDatabase(true);
        // A lock another program holds is waited for one second, not the default thirty.
        IniFile ini(m_made.ini_file.c_str());
        ASSERT_EQ(ini.Set("CONNECT", "COMMANDTIMEOUT", "1"), 0);
        ASSERT_EQ(ini.Save(), 0);
    }

    Operation operation() const { return std::get<0>(GetParam()); }
    FaultVfs::Operation kind() const { return std::get<1>(GetParam()); }
    // The piece of the failures this test runs: those whose place among them it divides into.
    int piece() const { return std::get<2>(GetParam()); }

    // The demo element of that name.
    std::string Key(const std::string& name) const {
        return Rows("SELECT CAST(QELKEY AS INTEGER) FROM ELEMENT WHERE NAME = '" + name + "'");
    }

    // What the operation needs in the database and beside it, before the files are kept.
    void Prepare() {
        m_package = importtest::WritePackage(
            "pkg",
            {kStagingTable,
             importtest::kElementColumns,
             {ExportedPart(311, "Part 1", "P-11"), ExportedPart(312, "Part 2", "P-12")}},
            {"QEL_XEXP_7",
             importtest::kLinkColumns,
             {importtest::LinkRow(411, 312, 311, "DEMO.XREF.PART")}},
            {"QEL_HEXP_7",
             importtest::kHistoryColumns,
             {HistoryRow(511, "P-11"), HistoryRow(512, "P-12")}});
        std::string parts;
        for (int key = kFirstLoopPart; key < kFirstLoopPart + kLoopParts; ++key)
            parts += std::string(parts.empty() ? "" : ", ") + "(" + std::to_string(key) +
                     ", 'DEMO.PART', 'Loop " + std::to_string(key) + "', 'demo', 7, '00001')";
        ASSERT_EQ(Rows("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, RIGHTS, STATUSKEY) "
                       "VALUES " +
                       parts),
                  "");
        m_exportFirst = Key("Export demo 1");
        m_exportSecond = Key("Export demo 2");
        m_linkFirst = Key("Link demo 1");
        m_linkSecond = Key("Link demo 2");
        m_statusDemo = Key("Status demo");
        m_lockDemo = Key("Lock demo");
        for (const std::string* key : {&m_exportFirst, &m_exportSecond, &m_linkFirst, &m_linkSecond,
                                       &m_statusDemo, &m_lockDemo})
            ASSERT_FALSE(key->empty());
        if (operation() == Operation::JobRun) {
            ASSERT_EQ(InChild([&](CVANTRELUser& session, std::string&) {
                          return CallOn(session, m_statusDemo, "___JobCreate", "TOUCH");
                      }),
                      "0");
            m_jobType = Rows("SELECT CAST(QELKEY AS INTEGER) FROM JOBSERVER WHERE ENTITY_TYPE = "
                             "'QEL.JOBSERVER.TYPE' AND IDENT = 'TOUCH'");
            ASSERT_FALSE(m_jobType.empty());
        }
        if (operation() == Operation::UnLock) {
            ASSERT_EQ(InChild([&](CVANTRELUser& session, std::string&) {
                          return CallOn(session, m_lockDemo, "___Lock", "");
                      }),
                      "0");
        }
        if (operation() == Operation::Export) {
            ASSERT_EQ(InChild([&](CVANTRELUser& session, std::string&) {
                          return CallOn(session, m_exportFirst, "___LinkElement",
                                        "QELKEY=" + m_exportSecond);
                      }),
                      "0");
        }
        if (operation() == Operation::ElementImport) {
            ASSERT_EQ(InChild([&](CVANTRELUser& session, std::string&) {
                          INamedMaps* maps = session.GetNamedMaps();
                          maps->Create("IMP");
                          maps->SetValue("IMP", "ImportPackageFile", m_package);
                          return CallOn(session, "", "___ImportExecute", "IMP -silent");
                      }),
                      "0");
        }
        m_importFolders = Rows(kImportFolders);
    }

    // Runs the operation in a child process on a session of the demo user with the failure of
    // the nth operation of the kind armed (none for 0): "<answer> <fired> <count> -<groups>|
    // <output>", the groups being the counts where a group of the kind's operations began, each
    // after a comma (the writes before each sync, the reads before each statement). A lock that
    // another program takes is held from then on.
    std::string RunArmed(int n, bool again = false) {
        return InChild([&](CVANTRELUser& session, std::string& output) {
            if (kind() == FaultVfs::Operation::WriteLock)
                m_disk.ArmFrom(kind(), n);
            else
                m_disk.Arm(kind(), n);
            const int answer = again ? Again(session, output) : Run(session, output);
            const bool fired = m_disk.Fired();
            const int count = m_disk.Count(kind());
            std::string groups = "-";
            for (const int before : kind() == FaultVfs::Operation::Write
                                        ? m_disk.WritesBeforeSyncs()
                                        : m_disk.ReadsBeforeStatements())
                groups += "," + std::to_string(before);
            m_disk.Arm(kind(), 0);
            output = std::to_string(answer) + " " + (fired ? "fired" : "clean") + " " +
                     std::to_string(count) + " " + groups + "|" + output;
            return 0;
        });
    }

    // Runs body in a child process on a session of the demo user: its answer and what it wrote
    // into its output, "<answer>" alone for an empty output, or what went wrong.
    std::string InChild(const std::function<int(CVANTRELUser&, std::string&)>& body) {
        ChildProcess child([this, body](ChildProcess& self) {
            dataobjects::SetSelectionReadSettings(30000, 3, 0);
            const CComPtr<CVANTRELUser> session =
                Session(m_made.ini_file, operation() == Operation::JobRun ? "-jobserver" : "");
            if (Login(*session, "DEMO", m_made.demo_password) != 0) {
                self.Send("no login");
                return 0;
            }
            session->GetEnvironment().put(
                ("VTLDLLPath=" + fs::path(platform::os::OwnModuleFile()).parent_path().string())
                    .c_str());
            for (const char* event : {"VTL_IMPORT", "VTL_DB_DELETE", "VTL_DB_UPDATE"})
                session->GetLogEventFilter().SetEnabled(event, true);
            AnswerDialogs(*session);
            std::string output;
            const int answer = body(*session, output);
            self.Send(output.empty() ? std::to_string(answer) : output);
            return 0;
        });
        const std::string line = child.Receive();
        const int ended = child.Wait();
        return ended == 0 ? line : "the child ended with " + std::to_string(ended) + ": " + line;
    }

    // The import's and the export's dialogs answered as the console client answers them without
    // a terminal: the package named, every element type offered, the current folder and the name
    // "export".
    void AnswerDialogs(CVANTRELUser& session) {
        m_client->OnCall([this, &session](const testsupport::ScriptedClient::Call& call) {
            if (call.method != "Command")
                return;
            INamedMaps& maps = *session.GetNamedMaps();
            const std::string& object = call.args[1];
            if (call.args[0] == "ExportLinkDlg") {
                const std::string follow = maps.CreateAnonymous();
                if (const INamedMaps::Entries* offered =
                        maps.FindMap(maps.GetValue(object, "availableEtypesMap")))
                    for (const auto& [type, value] : *offered)
                        maps.SetValue(follow, type, value);
                maps.SetValue(object, "EntityTypes", follow);
                maps.SetValue(object, "EntityTypesAll", follow);
            } else if (call.args[0] == "ExportConfirmDlg") {
                maps.SetValue(object, "outputDirectory", fs::current_path().string());
                maps.SetValue(object, "outputFileName", "export");
                maps.SetValue(object, "exportDesc", "");
            } else if (call.args[0] != "ImportDlg") {
                return;
            }
            m_client->ScriptNumber("Command", 0);
        });
    }

    // The function called as the console client calls it: on the element of the key (none for
    // ""), its argument substituted command by command.
    static int CallOn(CVANTRELUser& session, const std::string& key, const char* name,
                      const std::string& argument) {
        LONG result = 0;
        const HRESULT hr =
            session.CallFunction(CComBSTR(std::string_view(key)), CComBSTR(std::string_view(name)),
                                 CComBSTR(std::string_view(argument)), CComBSTR(u""), &result);
        return FAILED(hr) ? hr : result;
    }

    std::string ImportLine() const {
        return "___ImportDlg(IMP -silent \"" + m_package +
               "\"); ___ForAllRela(db=#(Map get IMP ALLELEMENTS_Table) \"QEL_MASTER_ELEMENT = 1\" "
               "___ImportElement -struct -silent)";
    }
    static std::string FinishingLine() {
        return std::string("db=") + kStagingTable +
               " \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent";
    }

    // The operation; its answer, and what a read gave in output.
    int Run(CVANTRELUser& session, std::string& output) {
        switch (operation()) {
        case Operation::Select:
            return Select(session, output);
        case Operation::RelationLoop:
            return CallOn(session, "", "___ForAllRela",
                          "db=ELEMENT \"NAME LIKE 'Loop %'\" ___ChangeField DESCRIPTION=Swept");
        case Operation::Export:
            return CallOn(session, m_exportFirst, "___ShellnoSubst",
                          "___Selection(Crea S); ___Selection(Add S); ___ForRela(db=ELEMENT "
                          "\"QELKEY=" +
                              m_exportSecond + "\" ___Selection Add S); ___ExportDlg(S EXP)");
        case Operation::ImportLine:
            return CallOn(session, "", "___ShellnoSubst", ImportLine());
        case Operation::ElementImport:
            return CallOn(session, "", "___ForAllRela", FinishingLine());
        case Operation::StatusChange:
            return CallOn(session, m_statusDemo, "___ChangeStatus", "-auto 00003");
        case Operation::Link:
            return CallOn(session, m_linkFirst, "___LinkElement", "QELKEY=" + m_linkSecond);
        case Operation::RecordWrite:
            return WriteRecord(session);
        case Operation::KeyGeneration:
            return NewKey(session, output);
        case Operation::JobCreation:
            return CallOn(session, m_statusDemo, "___JobCreate", "TOUCH");
        case Operation::JobRun: {
            CIntervalTaskJobserver task(m_jobType, 60000, 0, &session);
            return task.Execute(&session);
        }
        case Operation::WhereToken:
            return CallOn(session, "", "___ForAllRela",
                          "db=ELEMENT \"QELKEY = " + LoopPart(0) +
                              "\" ___ChangeField DESCRIPTION=#(Where db=ELEMENT \"QELKEY = " +
                              LoopPart(1) + "\" @(NAME))");
        case Operation::KeyGenToken:
            return CallOn(session, LoopPart(0), "___ChangeField",
                          "DESCRIPTION=#(KeyGen IDENT='SW-0000',D0:3:4)");
        case Operation::DeleteRecord:
            return CallOn(session, LoopPart(2), "___DeleteRecord", "2");
        case Operation::ChangeField:
            return CallOn(session, LoopPart(3), "___ChangeField", "DESCRIPTION=Changed");
        case Operation::Lock:
            return CallOn(session, m_lockDemo, "___Lock", "");
        case Operation::UnLock:
            return CallOn(session, m_lockDemo, "___UnLock", "");
        case Operation::Passwd: {
            LONG result = -1;
            const HRESULT hr = session.ChangePassword(
                CComBSTR(std::string_view(m_made.demo_password)), CComBSTR(u"Swept-1"), &result);
            return FAILED(hr) ? hr : result;
        }
        }
        return 9000;
    }

    // What makes the data whole after a run that failed: the operation again, but for the
    // import line, whose finishing line is the element import once the import folder record is
    // there.
    int Again(CVANTRELUser& session, std::string& output) {
        if (operation() == Operation::ImportLine && m_finish)
            return CallOn(session, "", "___ForAllRela", FinishingLine());
        return Run(session, output);
    }

    // The key of the nth loop part, from 0.
    static std::string LoopPart(int n) { return std::to_string(kFirstLoopPart + n); }

    // The README's listing of the demo parts: the keys read, in order.
    static int Select(CVANTRELUser& session, std::string& output) {
        CVantrelFolder* folder = session.GetFolderByName("ELEMENT");
        if (folder == nullptr)
            return 9001;
        CComPtr<IVantrelSelection> selection;
        HRESULT hr = folder->CreateSelection(&selection);
        if (SUCCEEDED(hr))
            hr = selection->And(CComBSTR(u"ENTITY_TYPE = 'DEMO.PART'"));
        if (SUCCEEDED(hr))
            hr = selection->DoUpdate();
        VARIANT_BOOL running = VARIANT_TRUE;
        while (SUCCEEDED(hr) && SUCCEEDED(selection->IsUpdateRunning(&running)) &&
               running != VARIANT_FALSE)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        LONG count = 0;
        if (SUCCEEDED(hr))
            hr = selection->get_Count(&count);
        for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
            CComPtr<IRecordBuffer> record;
            // A record the folder could not read comes as none.
            hr = selection->GetRecordAt(i, &record);
            if (SUCCEEDED(hr) && record == nullptr)
                hr = E_FAIL;
            CComVariant key;
            if (SUCCEEDED(hr))
                hr = record->GetValue(CComVariant(u"QELKEY"), &key);
            if (SUCCEEDED(hr))
                hr = key.ChangeType(VT_I4);
            if (SUCCEEDED(hr))
                output += std::to_string(key.lVal) + " ";
        }
        if (SUCCEEDED(hr))
            hr = selection->get_Count(&count);
        return hr;
    }

    // The first loop part's record with a new description, written.
    static int WriteRecord(CVANTRELUser& session) {
        CVantrelFolder* folder = session.GetFolderByName("ELEMENT");
        if (folder == nullptr)
            return 9001;
        const CComPtr<IRecordBuffer> record =
            testsupport::StoredRecord(session, folder, kFirstLoopPart);
        if (record == nullptr)
            return 9001;
        HRESULT hr = record->SetValue(CComVariant(u"DESCRIPTION"), CComVariant(u"Written"));
        if (SUCCEEDED(hr))
            hr = record->Update();
        return hr;
    }

    // A new identifier of the counter "SW-"; the key in output.
    static int NewKey(CVANTRELUser& session, std::string& output) {
        CVantrelFolder* folder = session.GetFolderByName("ELEMENT");
        if (folder == nullptr)
            return 9001;
        CComBSTR key;
        const HRESULT hr = folder->GetNewKey(CComBSTR(u"IDENT='SW-0000',D0:4:4"), &key);
        output = key.m_str != nullptr ? key.ToAnsi() : "(null)";
        if (FAILED(hr))
            return hr;
        const std::string level = session.GetEnvironment().get("Errorlevel").value_or("");
        return level == "0" ? 0 : 9002;
    }

    // The data the operation touches, as another client reads them.
    std::string Data() {
        switch (operation()) {
        case Operation::Select:
            return "";
        case Operation::RelationLoop:
            return Rows("SELECT CAST(QELKEY AS INTEGER), DESCRIPTION FROM ELEMENT WHERE NAME LIKE "
                        "'Loop %' ORDER BY QELKEY");
        case Operation::Export:
            return Package();
        case Operation::ImportLine:
        case Operation::ElementImport:
            return Imported();
        case Operation::StatusChange:
            return Rows("SELECT STATUSKEY, OWNER, RIGHTS FROM ELEMENT WHERE QELKEY = " +
                        m_statusDemo) +
                   " | " +
                   Rows("SELECT LOG_SOURCE, COUNT(*) FROM VTL_LOG WHERE LOGQELKEY = " +
                        m_statusDemo + " GROUP BY LOG_SOURCE ORDER BY LOG_SOURCE");
        case Operation::Link:
            return Rows("SELECT CAST(PARENT_QELKEY AS INTEGER), CAST(CHILD_QELKEY AS INTEGER), "
                        "RELATIONSHIP_ID, OWNER, OWNER_GROUP FROM XREF_ELEMENT ORDER BY QELKEY");
        case Operation::RecordWrite:
            return Rows("SELECT CAST(QELKEY AS INTEGER), DESCRIPTION FROM ELEMENT WHERE "
                        "DESCRIPTION IS NOT NULL ORDER BY QELKEY");
        case Operation::KeyGeneration:
            return Rows("SELECT KEY_GROUP, KEY_VALUE, COUNTER_VALUE FROM KEYGEN_ISSUED ORDER BY "
                        "KEY_GROUP, KEY_VALUE");
        case Operation::JobCreation:
            return Rows("SELECT ENTITY_TYPE, STATUSKEY, CAST(JOBTYPE_QELKEY AS INTEGER), "
                        "ELEMENT_FOLDER FROM JOBSERVER WHERE ELEMENT_QELKEY = " +
                        m_statusDemo);
        case Operation::JobRun:
            // The status, and whether the note says that Job04 could not be written or that
            // the job server ended while the job ran (the sweep's sessions have no text files:
            // a text is its id).
            return Rows("SELECT STATUSKEY, NOTE LIKE '%JOBS507%' OR NOTE LIKE '%JOBS510%' FROM "
                        "JOBSERVER WHERE "
                        "ELEMENT_QELKEY = " +
                        m_statusDemo) +
                   " | " + Touched();
        case Operation::WhereToken:
            return Rows("SELECT DESCRIPTION FROM ELEMENT WHERE QELKEY = " + LoopPart(0));
        case Operation::KeyGenToken:
            // The key drawn may stay drawn after a failure: what counts is that the description
            // is a key, or none.
            return Rows("SELECT DESCRIPTION LIKE 'SW-____' FROM ELEMENT WHERE QELKEY = " +
                        LoopPart(0));
        case Operation::DeleteRecord:
        case Operation::ChangeField:
            return Rows("SELECT CAST(QELKEY AS INTEGER), DESCRIPTION FROM ELEMENT WHERE QELKEY = " +
                        LoopPart(operation() == Operation::DeleteRecord ? 2 : 3)) +
                   " | " + LogRows(LoopPart(operation() == Operation::DeleteRecord ? 2 : 3));
        case Operation::Lock:
        case Operation::UnLock:
            return Rows("SELECT OWNER, RIGHTS FROM ELEMENT WHERE QELKEY = " + m_lockDemo) + " | " +
                   LogRows(m_lockDemo);
        case Operation::Passwd:
            return Rows("SELECT PASSWORD IS NOT NULL, CHANGE_PWD FROM VTL_USER WHERE USERID = "
                        "'DEMO'") +
                   " | " + InChild([](CVANTRELUser&, std::string&) { return 0; });
        }
        return "?";
    }

    // The event log's rows of the element, by their source.
    std::string LogRows(const std::string& key) const {
        return Rows("SELECT LOG_SOURCE, COUNT(*) FROM VTL_LOG WHERE LOGQELKEY = " + key +
                    " GROUP BY LOG_SOURCE ORDER BY LOG_SOURCE");
    }

    // The files the job type's command touched.
    static std::string Touched() {
        std::string files;
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
            if (const std::string name = entry.path().filename().string();
                name.rfind("job-", 0) == 0)
                files += name + " ";
        return files;
    }

    // The export packages in the folder: for each whose ini is there, its data files without the
    // time they were written.
    static std::string Package() {
        std::string packages;
        for (const auto& entry : fs::directory_iterator(fs::current_path())) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_directory() || name.rfind("export_", 0) != 0)
                continue;
            packages += "package";
            if (!fs::exists(entry.path() / "VANTREL_Export.ini")) {
                packages += " without ini;";
                continue;
            }
            for (const char* file : {"AllElements.xml", "AllXrefs.xml", "AllHistory.xml"})
                packages +=
                    std::string(" ") + file + " " +
                    (fs::exists(entry.path() / file)
                         ? std::regex_replace(testsupport::ReadFile((entry.path() / file).string()),
                                              std::regex(" vtl_date=\"[^\"]*\""), "")
                         : "(none)");
            packages += ";";
        }
        return packages;
    }

    // What the import brought: the parts, the link and the history, the import's log rows and
    // its folder records, the steps the staged rows have done and what ImportElement noted.
    std::string Imported() const {
        return Rows("SELECT CAST(QELKEY AS INTEGER), NAME, STATUSKEY, OWNER, OWNER_GROUP, RIGHTS, "
                    "FILE_ORIG_AT FROM ELEMENT WHERE QELKEY IN (311, 312) ORDER BY QELKEY") +
               " | " + Rows("SELECT CAST(QELKEY AS INTEGER) FROM XREF_ELEMENT WHERE QELKEY = 411") +
               " | " +
               Rows("SELECT CAST(QELKEY AS INTEGER) FROM HISTORY_PART WHERE QELKEY IN (511, 512) "
                    "ORDER BY QELKEY") +
               " | " +
               Rows("SELECT CAST(LOGQELKEY AS INTEGER), COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = "
                    "'VTL_IMPORT' GROUP BY LOGQELKEY ORDER BY LOGQELKEY") +
               " | " + Rows(kImportFolders) + " | " +
               Rows(std::string("SELECT CAST(QELKEY AS INTEGER), QEL_IMP_DONE FROM ") +
                    kStagingTable + " ORDER BY QELKEY") +
               " | " + DistinctLines("imported.txt");
    }

    // The error logs' lines.
    static std::string Logs() {
        std::string logs;
        for (const char* file : {"errlog.err", "dw_error.err"})
            if (fs::exists(file))
                logs += testsupport::ReadFile(file);
        return logs;
    }

    // The rows of the query, read from the database file directly ("a,b;c,d"; NULL as "-").
    std::string Rows(const std::string& query) const {
        sqlite3* db = nullptr;
        std::string rows = "cannot be read";
        if (sqlite3_open_v2(m_made.database_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
                rows.clear();
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    rows += rows.empty() ? "" : ";";
                    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                        rows += (i > 0 ? "," : "") + std::string(text != nullptr ? text : "-");
                    }
                }
            } else {
                rows = sqlite3_errmsg(db);
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return rows;
    }

    // The database files as they are now, kept for Restore.
    void Keep() const { testsupport::KeepDatabaseFiles(m_made.database_file, "kept.db"); }
    // The database files as Keep found them, and nothing that a run wrote beside them.
    void Restore() const {
        testsupport::RestoreDatabaseFiles(m_made.database_file, "kept.db");
        for (const auto& entry : fs::directory_iterator(fs::current_path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("export_", 0) == 0 || name.rfind("job-", 0) == 0 ||
                name == "imported.txt" || name == "log" || name == "errlog.err" ||
                name == "dw_error.err")
                fs::remove_all(entry.path());
        }
    }

    static constexpr const char* kImportFolders =
        "SELECT COUNT(*) FROM ELEMENT WHERE ENTITY_TYPE = 'QEL.FOLDER.IMPORT'";

    FaultVfs m_disk;
    std::string m_package;
    std::string m_exportFirst;
    std::string m_exportSecond;
    std::string m_linkFirst;
    std::string m_linkSecond;
    std::string m_statusDemo;
    std::string m_lockDemo;
    std::string m_jobType;
    std::string m_importFolders;
    bool m_finish = false; // the import line's run again is its finishing line
};

// The answer of a run's line, whether its failure fired, its count, where its groups began and
// its output.
struct Ran {
    int answer = -1;
    bool fired = false;
    int count = 0;
    std::vector<int> groups;
    std::string output;
    bool valid = false;
};

Ran Parse(const std::string& line) {
    Ran ran;
    std::istringstream head(line.substr(0, line.find('|')));
    std::string fired;
    std::string groups;
    if (line.find('|') == std::string::npos ||
        !(head >> ran.answer >> fired >> ran.count >> groups))
        return ran;
    std::istringstream begins(groups.substr(1));
    for (std::string n; std::getline(begins, n, ',');)
        if (!n.empty())
            ran.groups.push_back(std::stoi(n));
    ran.fired = fired == "fired";
    ran.output = line.substr(line.find('|') + 1);
    ran.valid = true;
    return ran;
}

// The operations of the kind to fail, one run each, from the clean run: every one, but the first
// read of each statement and the first write of each commit, as a statement fails alike at any
// of its reads and a commit at any of its writes. (Where a result breaks off after its first
// rows is the fetches' part.)
std::vector<int> FailurePoints(FaultVfs::Operation kind, const Ran& clean) {
    std::vector<int> points;
    if (kind != FaultVfs::Operation::Write && kind != FaultVfs::Operation::Read) {
        for (int n = 1; n <= clean.count; ++n)
            points.push_back(n);
        return points;
    }
    std::set<int> firsts{1};
    for (const int before : clean.groups)
        if (before < clean.count)
            firsts.insert(before + 1);
    return {firsts.begin(), firsts.end()};
}

// Under the sanitizers, which run each session several times slower and look for faults of
// another kind, the failures of a row spread evenly over at most this many runs.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VANTREL_SWEEP_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTREL_SWEEP_SANITIZED
#endif
#ifdef VANTREL_SWEEP_SANITIZED
constexpr std::size_t kSanitizedRunsAtMost = 10;
#else
constexpr std::size_t kSanitizedRunsAtMost = 0; // every failure
#endif

std::vector<int> Spread(std::vector<int> points) {
    if constexpr (kSanitizedRunsAtMost == 0) {
        return points;
    } else {
        if (points.size() <= kSanitizedRunsAtMost)
            return points;
        std::vector<int> spread;
        for (std::size_t i = 0; i < kSanitizedRunsAtMost; ++i)
            spread.push_back(points[i * points.size() / kSanitizedRunsAtMost]);
        return spread;
    }
}

TEST_P(OperationFaultsSweep, EachRunFailsWithAReasonOrLeavesTheDataWhole) {
    Prepare();
    if (HasFatalFailure())
        return;
    Keep();
    const std::string cleanLine = RunArmed(0);
    const Ran clean = Parse(cleanLine);
    ASSERT_TRUE(clean.valid) << cleanLine;
    ASSERT_EQ(clean.answer, 0) << cleanLine << "\n" << Logs();
    const std::string whole = Data() + " | " + clean.output;
    ASSERT_GT(clean.count, 0) << "the operation meets no " << Name(kind());
    const std::vector<int> points = Spread(FailurePoints(kind(), clean));
    const int pieces = Of(operation()).pieces;
    for (std::size_t i = 0;; ++i) {
        // Beyond the clean run's count, on until a run meets no failure (in the first piece).
        const bool beyond = i >= points.size();
        if (beyond && piece() != 0)
            break;
        if (!beyond && static_cast<int>(i) % pieces != piece())
            continue;
        const int n = beyond ? clean.count + 1 + static_cast<int>(i - points.size()) : points[i];
        SCOPED_TRACE("failed " + std::string(Name(kind())) + " " + std::to_string(n) + " of " +
                     std::to_string(clean.count));
        Restore();
        const std::string line = RunArmed(n);
        const Ran ran = Parse(line);
        ASSERT_TRUE(ran.valid) << line;
        if (!ran.fired) {
            if (i < points.size())
                continue; // a run that takes another way
            EXPECT_EQ(ran.answer, 0) << line;
            EXPECT_EQ(Data() + " | " + ran.output, whole);
            break;
        }
        // The job server's poll answers 0 when it puts a job whose run failed back with the
        // reason.
        const std::string data = Data() + " | " + ran.output;
        const bool toldInTheLog = ran.answer == 0 && data != whole &&
                                  operation() == Operation::JobRun && data.rfind("Job01,", 0) == 0;
        if (ran.answer == 0 && !toldInTheLog) {
            EXPECT_EQ(data, whole) << "answered 0\n" << Logs();
            continue;
        }
        const std::string log = Logs();
        EXPECT_NE(log, "") << "answered " << ran.answer << " without a reason";
        m_finish = operation() == Operation::ImportLine && Rows(kImportFolders) != m_importFolders;
        const std::string againLine = RunArmed(0, true);
        const Ran again = Parse(againLine);
        EXPECT_EQ(again.answer, 0) << "run again after " << ran.answer << ": " << againLine << "\n"
                                   << log;
        // A job whose command ran but whose done write failed is closed Job05 with its note
        // and not run again; a job whose command did not run is never done.
        const std::string closed =
            operation() == Operation::JobRun
                ? std::regex_replace(whole, std::regex("^Job04,0 "), "Job05,1 ")
                : whole;
        const std::string after = Data() + " | " + again.output;
        EXPECT_TRUE(after == whole || after == closed)
            << "run again after " << ran.answer << ": " << after << "\nwhole: " << whole;
        ASSERT_LT(n, clean.count + 20) << "the failures do not end";
    }
}

using Sweep = std::tuple<Operation, FaultVfs::Operation, int>;

// Each operation with each kind of failure it meets: a read makes no write, and a password
// change reads no result of several rows.
std::vector<Sweep> Sweeps() {
    std::vector<Sweep> sweeps;
    for (const Swept& swept : kOperations)
        for (const FaultVfs::Operation kind :
             {FaultVfs::Operation::Read, FaultVfs::Operation::Fetch, FaultVfs::Operation::WriteLock,
              FaultVfs::Operation::Write, FaultVfs::Operation::Sync})
            if ((swept.operation != Operation::Select || kind == FaultVfs::Operation::Read ||
                 kind == FaultVfs::Operation::Fetch) &&
                (swept.operation != Operation::Passwd || kind != FaultVfs::Operation::Fetch))
                for (int piece = 0; piece < swept.pieces; ++piece)
                    sweeps.emplace_back(swept.operation, kind, piece);
    return sweeps;
}

std::string SweepName(const testing::TestParamInfo<Sweep>& info) {
    const Swept& swept = Of(std::get<0>(info.param));
    return std::string(swept.name) + "_" + Name(std::get<1>(info.param)) +
           (swept.pieces > 1 ? "_" + std::to_string(std::get<2>(info.param) + 1) + "of" +
                                   std::to_string(swept.pieces)
                             : "");
}

INSTANTIATE_TEST_SUITE_P(Sweep, OperationFaultsSweep, testing::ValuesIn(Sweeps()), SweepName);

} // namespace
