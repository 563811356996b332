// The main operations of a session against a database that fails: each runs with its 1st, 2nd,
// ... file read (an I/O error), lock request (busy: another program holds the lock) or write of
// the database failing, until a run meets no failure. Each run either answers non-zero with a
// reason in the error log and leaves what the operation run again (for the import its finishing
// line) makes whole, or answers 0 with everything as a run that met no failure leaves it. Each
// run is a session of the demo user in a child process on the database files as they were kept
// before the first; the test's own process reads the database file directly, between them.
#include "exchange/import_package_files.h"
#include "interfaces/named_maps.h"
#include "interfaces/vantrel_selection_interface.h"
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
    JobCreation
};

constexpr Operation kOperations[] = {
    Operation::Select,        Operation::RelationLoop, Operation::Export, Operation::ImportLine,
    Operation::ElementImport, Operation::StatusChange, Operation::Link,   Operation::RecordWrite,
    Operation::KeyGeneration, Operation::JobCreation};

const char* Name(Operation operation) {
    switch (operation) {
    case Operation::Select:
        return "Select";
    case Operation::RelationLoop:
        return "RelationLoop";
    case Operation::Export:
        return "Export";
    case Operation::ImportLine:
        return "ImportLine";
    case Operation::ElementImport:
        return "ElementImport";
    case Operation::StatusChange:
        return "StatusChange";
    case Operation::Link:
        return "Link";
    case Operation::RecordWrite:
        return "RecordWrite";
    case Operation::KeyGeneration:
        return "KeyGeneration";
    case Operation::JobCreation:
        return "JobCreation";
    }
    return "?";
}

const char* Name(FaultVfs::Operation kind) {
    switch (kind) {
    case FaultVfs::Operation::Read:
        return "Read";
    case FaultVfs::Operation::Lock:
        return "Lock";
    case FaultVfs::Operation::Write:
        return "Write";
    case FaultVfs::Operation::Sync:
        return "Sync";
    }
    return "?";
}

// The runs of one sweep: every failure up to this many, and beyond them every nth so that no
// more than this many runs are made; then on until a run meets no failure.
constexpr int kRunsAtMost = 24;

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
      public testing::WithParamInterface<std::tuple<Operation, FaultVfs::Operation>> {
protected:
    OperationFaultsSweep() : LoginOnDatabase(false) {}
    void SetUp() override { MakeDatabase(true); }

    Operation operation() const { return std::get<0>(GetParam()); }
    FaultVfs::Operation kind() const { return std::get<1>(GetParam()); }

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
        for (const std::string* key :
             {&m_exportFirst, &m_exportSecond, &m_linkFirst, &m_linkSecond, &m_statusDemo})
            ASSERT_FALSE(key->empty());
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
    // the nth operation of the kind armed (none for 0): "<answer> <fired> <count>|<output>".
    std::string RunArmed(int n, bool again = false) {
        return InChild([&](CVANTRELUser& session, std::string& output) {
            m_disk.Arm(kind(), n);
            const int answer = again ? Again(session, output) : Run(session, output);
            const bool fired = m_disk.Fired();
            const int count = m_disk.Count(kind());
            m_disk.Arm(kind(), 0);
            output = std::to_string(answer) + " " + (fired ? "fired" : "clean") + " " +
                     std::to_string(count) + "|" + output;
            return 0;
        });
    }

    // Runs body in a child process on a session of the demo user: its answer and what it wrote
    // into its output, "<answer>" alone for an empty output, or what went wrong.
    std::string InChild(const std::function<int(CVANTRELUser&, std::string&)>& body) {
        ChildProcess child([this, body](ChildProcess& self) {
            const CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
            if (Login(*session, "DEMO", m_made.demo_password) != 0) {
                self.Send("no login");
                return 0;
            }
            session->GetEnvironment().put(
                ("VTLDLLPath=" + fs::path(platform::os::OwnModuleFile()).parent_path().string())
                    .c_str());
            session->GetLogEventFilter().SetEnabled("VTL_IMPORT", true);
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
    std::string Data() const {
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
        }
        return "?";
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
            if (name.rfind("export_", 0) == 0 || name == "imported.txt" || name == "log" ||
                name == "errlog.err" || name == "dw_error.err")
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
    std::string m_importFolders;
    bool m_finish = false; // the import line's run again is its finishing line
};

// The answer of a run's line, whether its failure fired, its count and its output.
struct Ran {
    int answer = -1;
    bool fired = false;
    int count = 0;
    std::string output;
    bool valid = false;
};

Ran Parse(const std::string& line) {
    Ran ran;
    std::istringstream head(line.substr(0, line.find('|')));
    std::string fired;
    if (line.find('|') == std::string::npos || !(head >> ran.answer >> fired >> ran.count))
        return ran;
    ran.fired = fired == "fired";
    ran.output = line.substr(line.find('|') + 1);
    ran.valid = true;
    return ran;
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
    ASSERT_GT(clean.count, 0);
    const int step = std::max(1, (clean.count + kRunsAtMost - 1) / kRunsAtMost);
    for (int n = 1;; n = n > clean.count ? n + 1 : n + step) {
        SCOPED_TRACE("failed " + std::string(Name(kind())) + " " + std::to_string(n) + " of " +
                     std::to_string(clean.count));
        Restore();
        const std::string line = RunArmed(n);
        const Ran ran = Parse(line);
        ASSERT_TRUE(ran.valid) << line;
        if (!ran.fired) {
            EXPECT_EQ(ran.answer, 0) << line;
            EXPECT_EQ(Data() + " | " + ran.output, whole);
            break;
        }
        // A relation loop answers its last call's result: a call before it that failed is told
        // in the error log only, and the loop run again makes the data whole. (A loop whose own
        // selection cannot be read answers the failure.)
        const bool toldInTheLog = ran.answer == 0 && operation() == Operation::RelationLoop &&
                                  Data() + " | " + ran.output != whole;
        if (ran.answer == 0 && !toldInTheLog) {
            EXPECT_EQ(Data() + " | " + ran.output, whole) << "answered 0\n" << Logs();
            continue;
        }
        const std::string log = Logs();
        EXPECT_NE(log, "") << "answered " << ran.answer << " without a reason";
        m_finish = operation() == Operation::ImportLine && Rows(kImportFolders) != m_importFolders;
        const std::string againLine = RunArmed(0, true);
        const Ran again = Parse(againLine);
        EXPECT_EQ(again.answer, 0) << "run again after " << ran.answer << ": " << againLine << "\n"
                                   << log;
        EXPECT_EQ(Data() + " | " + again.output, whole) << "run again after " << ran.answer;
        ASSERT_LT(n, clean.count + 20) << "the failures do not end";
    }
}

using Sweep = std::tuple<Operation, FaultVfs::Operation>;

// Each operation with each kind of failure, but a read with a write.
std::vector<Sweep> Sweeps() {
    std::vector<Sweep> sweeps;
    for (const Operation operation : kOperations)
        for (const FaultVfs::Operation kind :
             {FaultVfs::Operation::Read, FaultVfs::Operation::Lock, FaultVfs::Operation::Write})
            if (operation != Operation::Select || kind != FaultVfs::Operation::Write)
                sweeps.emplace_back(operation, kind);
    return sweeps;
}

std::string SweepName(const testing::TestParamInfo<Sweep>& info) {
    return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sweep, OperationFaultsSweep, testing::ValuesIn(Sweeps()), SweepName);

} // namespace
