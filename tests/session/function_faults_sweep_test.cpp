// Every public function of the session's function list and every ___Shell command that writes,
// each run under every failure it meets in turn: a database read, a fetch, another program's
// write lock, a write, a sync (the failures of the operations' sweep), a statement the server
// refuses (the nth row written, ending that statement alone) and a write of the function's files
// failing as a full disk. The functions come from the registry: one that the table of arguments
// below does not name fails the test, so that a new function is swept from its first day.
//
// Each run is a session of the demo user in a child process on the database as it was kept before
// the first; the rule is the same for every function: a run that answers as the run without
// failure leaves the database and the files as that run does; one that answers otherwise says why
// in the error log and leaves the database as it was, or as the function run again (or its
// finishing line) makes whole.
#include "base/ini_file.h"
#include "exchange/import_package_files.h"
#include "interfaces/named_maps.h"
#include "platform/os/own_module.h"
#include "session/login_on_database.h"
#include "support/child_process.h"
#include "support/fault_vfs.h"
#include "support/fault_write.h"
#include "support/kept_database.h"
#include "support/refused_statements.h"
#include "support/registered_functions.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::FaultVfs;

// The failures of the sweep.
enum class Fault { Read, Fetch, HeldLock, Write, Sync, Refused, Disk };

constexpr Fault kFaults[] = {Fault::Read, Fault::Fetch,   Fault::HeldLock, Fault::Write,
                             Fault::Sync, Fault::Refused, Fault::Disk};

const char* Name(Fault fault) {
    switch (fault) {
    case Fault::Read:
        return "Read";
    case Fault::Fetch:
        return "Fetch";
    case Fault::HeldLock:
        return "HeldLock";
    case Fault::Write:
        return "Write";
    case Fault::Sync:
        return "Sync";
    case Fault::Refused:
        return "Refused";
    case Fault::Disk:
        return "Disk";
    }
    return "?";
}

// A function's run: the element it is called on ("" none, "P0".."P5" the sweep's parts, else the
// demo element of that name), its argument (the same names in it as "$P0".. are their keys),
// a ___ShellnoSubst line run before it on the same element in the same session, before the
// failure is armed (none for ""), and the line that makes its data whole after a failure when
// running it again does not (a function name and its argument, on no element).
struct Swept {
    const char* name;
    const char* on;
    const char* argument;
    const char* setup = "";
    const char* finishing = nullptr;
    const char* finishingArgument = nullptr;
};

// The selection S of the part P0 and P1; the export's data object EXP made for it; collected.
#define SWEPT_SELECTION                                                                            \
    "___Selection(Crea S); ___Selection(Add S); ___ForRela(db=ELEMENT \"QELKEY=$P1\" "             \
    "___Selection Add S)"
#define SWEPT_EXPORT_OBJECT SWEPT_SELECTION "; ___ExportDlg(S EXP -sele)"
#define SWEPT_COLLECTED SWEPT_EXPORT_OBJECT "; ___ExportCollect(EXP -noconfirm)"
// The import map IMP naming the sweep's package; the package staged.
#define SWEPT_IMPORT_MAP "___Map(Create IMP); ___Map(set IMP ImportPackageFile $PKG)"
#define SWEPT_STAGED SWEPT_IMPORT_MAP "; ___ImportDlg(IMP -silent $PKG)"

// Every public function. A function that asks the client is answered as the scripted client
// answers without a script (0, an empty text).
const Swept kFunctions[] = {
    {"___ChangeField", "P0", "DESCRIPTION=Changed"},
    {"___EnumFields", "P0", "___ErrLog field"},
    {"___InstallOption", "", "VTL_TEST_OPTION"},
    {"___ExecuteSQL", "", "UPDATE ELEMENT SET DESCRIPTION = 'sql' WHERE QELKEY = $P1"},
    {"___ForRecordCallFunc", "P0", "db=ELEMENT key=$P1 ___ChangeField DESCRIPTION=called"},
    {"___AskQ", "", "question"},
    {"___Map", "", "Create SWEPT"},
    {"___Environment", "", "SWEPT=1"},
    {"___Return_0", "", ""},
    {"___Return_1", "", ""},
    {"OnExitVtlApp", "", ""},
    {"___NotInstalled", "", ""},
    {"___Ask", "", "question"},
    {"___Prepare", "P0", "DESCRIPTION=prepared"},
    {"___ProfileManager", "", ""},
    {"___StartConfigurator", "", ""},
    {"___Execute", "", "true"},
    {"___xExecute", "", "true"},
    {"___ReadRecInfo", "P0", ";recinfo.txt;update;insert", "___WriteRecInfo(recinfo.txt)"},
    {"___DBUtils", "", "ELEMENT"},
    {"___DeleteRecord", "P2", "2"},
    {"___VantrelInfo", "", ""},
    {"___OpenHelp", "", ""},
    {"___New_Object", "", "DEMO.PART"},
    {"___ErrLog", "", "swept"},
    {"___LinkElement", "P0", "QELKEY=$P1"},
    {"___Exist", "", "records.txt"},
    {"___Compare", "", "a a"},
    {"___WriteSDF", "P0", "sdf.txt"},
    {"___WriteSTD", "P0", "std.txt"},
    {"___WriteRecInfo", "P0", "recinfo.txt"},
    {"___PrintStl", "P0", "print.stl"},
    {"___Print", "P0", "report"},
    {"___RecordBuffer", "P0", "Create RB"},
    {"___Selection", "", "Crea S"},
    {"___SetRights", "P3", "GroupRights=1"},
    {"___FolderStructure", "", "ELEMENT"},
    {"___FolderBar", "", "ELEMENT"},
    {"___StatusBar", "", "swept"},
    {"___YRQCmd", "", "UPDATE ELEMENT SET DESCRIPTION = 'yrq' WHERE QELKEY = $P1"},
    {"___ChkCondition", "P0", ""},
    {"___SelectDirectory", "", "DIR"},
    {"___EditFilter", "", ""},
    {"___ForTable", "", "ELEMENT \"QELKEY = $P4\" ___ChangeField DESCRIPTION=table"},
    {"___ForRela", "", "db=ELEMENT \"QELKEY = $P4\" ___ChangeField DESCRIPTION=rela"},
    {"___ForAllRela", "", "db=ELEMENT \"NAME LIKE 'Swept %'\" ___ChangeField DESCRIPTION=all"},
    {"___ForRelaH", "", "db=ELEMENT \"QELKEY = $P4\" ___ChangeField DESCRIPTION=relah"},
    {"___ForAllRelaH", "", "db=ELEMENT \"QELKEY = $P4\" ___ChangeField DESCRIPTION=allh"},
    {"___OpenArchiv", "", "archive"},
    {"___CloseArchiv", "", ""},
    {"___VtlUtility", "", "swept"},
    {"___Break_Enum", "", ""},
    {"___ResetFolder", "", "ELEMENT"},
    {"___Shell", "", "wr(shell.txt) swept"},
    {"___ShellnoSubst", "", "___ChangeField DESCRIPTION=shell; ___ErrLog after"},
    {"___xEditDocument", "P0", "-checkin"},
    {"___EditDocument", "P0", "-checkin"},
    {"___EnumToken", "", "a;b ___ErrLog"},
    {"___ChangeStatus", "Status demo", "-auto 00003"},
    {"___CheckExtensionFlags", "P0", ""},
    {"___ReturnString", "", "swept"},
    {"___ChangePassWord", "", "swept"},
    {"___SetPrinter", "", "swept"},
    {"___WriteRegistry", "", "swept"},
    {"___WriteCOnfiguration", "P0", "DEMO.PART SWEPT 1"},
    {"___JobServer", "", ""},
    {"___JobCreate", "Status demo", "TOUCH"},
    {"___StartJobServer", "", ""},
    {"___OnePropUpdate", "P3", ""},
    {"___PerfLog", "", ""},
    {"___Lock", "Lock demo", ""},
    {"___UnLock", "Lock demo", "", "___Lock"},
    {"___ForceUnLock", "Lock demo", "", "___Lock"},
    {"___OpenGUIViewWindow", "", "ELEMENT"},
    {"___ExportDlg", "P0", "S EXP", SWEPT_SELECTION},
    {"___ExportCollect", "P0", "EXP -noconfirm", SWEPT_EXPORT_OBJECT},
    {"___ExportConfirm", "P0", "EXP", SWEPT_COLLECTED},
    {"___ExportExecute", "P0", "EXP", SWEPT_COLLECTED "; ___ExportConfirm(EXP -noexecute)"},
    {"___ExportDataObjectDestroy", "P0", "EXP", SWEPT_EXPORT_OBJECT},
    {"___ImportDlg", "", "IMP -silent $PKG", SWEPT_IMPORT_MAP},
    {"___ImportExecute", "", "IMP -silent", SWEPT_IMPORT_MAP},
    {"___ImportCheck", "", "IMP -silent", SWEPT_STAGED},
    {"___ImportElement", "", "-struct -silent", SWEPT_STAGED},
    {"___WriteQelXml", "P0", "qel.xml"},
    {"___WriteXmlSchema", "", "schema.xsd"},
    {"___ReplicatorCopyFile", "P0", ""},
    {"___LogWrite", "P0", "VTL_SWEPT swept"},
    {"___CopyFilesToLocal", "P0", "local"},
    {"___ShowWebViewWindow", "", "about:blank"},
    {"___SetFilePropsDirty", "P0", "1"},
    {"___SetNewerVersionExists", "P0", "1"},
    {"___DWFUpdateSync", "P0", ""},
    {"___ExportPack", "P0", "EXP", SWEPT_SELECTION "; ___ExportDlg(S EXP)"},
    {"___ImportUnPack", "", "IMP", SWEPT_IMPORT_MAP},
};

// Every ___Shell command, whether it writes, and the command text the sweep runs of those that
// do (through ___ShellnoSubst; cp and mv with the flag that logs their failure).
struct ShellCommand {
    const char* name;
    const char* command; // null: writes nothing, not swept
};

const ShellCommand kShellCommands[] = {
    {"set", nullptr},
    {"wr", "wr(shell.txt) swept"},
    {"sleep", nullptr},
    {"chmod", "chmod(-w records.txt)"},
    {"rm", "rm(records.txt)"},
    {"rmext", "rmext(records.txt)"},
    {"rmwild", "rmwild(records.*)"},
    {"rm_old", "rm_old(0 records.*)"},
    {"rmdir", "rmdir(-s dir)"},
    {"cp", "cp(records.txt copy.txt 2)"},
    {"cpext", "cpext(records.txt copy.txt)"},
    {"cpwild", "cpwild(records.* dir)"},
    {"mv", "mv(records.txt moved.txt 2)"},
    {"mvext", "mvext(records.txt moved.txt)"},
    {"mvwild", "mvwild(records.* dir)"},
    {"md", "md(made/below)"},
    {"cat", "cat(joined.txt) records.txt records.txt"},
    {"read", nullptr},
    {"av_view", nullptr},
    {"zqvview", nullptr},
    {"nul", nullptr},
    {"selefile", nullptr},
    {"dlgopen", nullptr},
    {"dlgsaveas", nullptr},
    {"find", nullptr},
    {"popm", nullptr},
    {"shellexecute", nullptr},
    {"sendkey", nullptr},
    {"system", "system(cp records.txt system.txt)"},
    {"systemx", "systemx(cp records.txt systemx.txt)"},
    {"ddeexec", nullptr},
    {"dderequest", nullptr},
    {"killlastcreatedprocess", nullptr},
    {"lastcreatedprocesskill", nullptr},
    {"lastcreatedprocesswait", nullptr},
    {"killprocessbyname", nullptr},
    {"zip", "zip(-q packed.zip records.txt)"},
    {"unzip", "unzip(-o packed.zip -d dir)"},
};

// The rows that fail for a place whose mend is under way elsewhere: the sweep runs them and
// expects the failure (a row of no fault named is each database fault's: all but Disk). When the
// mend lands the row passes and the test says so: remove it then.
struct Expected {
    const char* name;
    std::optional<Fault> fault;
    const char* reason;
};

const std::vector<Expected> kExpected = {
};

// A row of the sweep: a public function (or "shell:<command>"), its failure, its piece.
using Row = std::tuple<std::string, Fault, int>;

// The failures of a row spread over this many pieces, that ctest runs in parallel (the rows are
// many: each is a piece of its own).
constexpr int kPieces = 1;

// Of a row's failure points, at most this many are run, spread evenly from the first to the
// last (a fixed rule: the same points every time); the sanitizers' builds, several times slower
// and looking for faults of another kind, run fewer.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VANTREL_FUNCTION_SWEEP_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTREL_FUNCTION_SWEEP_SANITIZED
#endif
#ifdef VANTREL_FUNCTION_SWEEP_SANITIZED
constexpr std::size_t kRunsAtMost = 2;
constexpr bool kFewPointsRun = true;
#else
constexpr std::size_t kRunsAtMost = 12;
constexpr bool kFewPointsRun = false;
#endif

std::vector<int> Spread(const std::vector<int>& points) {
    if (points.size() <= kRunsAtMost)
        return points;
    std::vector<int> spread;
    for (std::size_t i = 0; i < kRunsAtMost; ++i)
        spread.push_back(points[i * (points.size() - 1) / (kRunsAtMost - 1)]);
    return spread;
}

const Swept* FunctionOf(const std::string& name) {
    for (const Swept& swept : kFunctions)
        if (name == swept.name)
            return &swept;
    return nullptr;
}

const ShellCommand* ShellCommandOf(const std::string& name) {
    for (const ShellCommand& command : kShellCommands)
        if (name == command.name)
            return &command;
    return nullptr;
}

const Expected* ExpectedOf(const std::string& name, Fault fault) {
    for (const Expected& expected : kExpected)
        if (name == expected.name &&
            (expected.fault ? *expected.fault == fault : fault != Fault::Disk))
            return &expected;
    return nullptr;
}

using testsupport::RegisteredFunctions;
using testsupport::RegisteredShellCommands;

TEST(FunctionFaultsSweepTable, NamesEveryRegisteredFunctionAndShellCommand) {
    const std::vector<std::string> functions = RegisteredFunctions();
    ASSERT_GT(functions.size(), 50u);
    for (const std::string& name : functions)
        EXPECT_NE(FunctionOf(name), nullptr) << name << " has no row in the sweep's table";
    for (const Swept& swept : kFunctions)
        EXPECT_NE(std::find(functions.begin(), functions.end(), swept.name), functions.end())
            << swept.name << " is no public function";
    const std::vector<std::string> commands = RegisteredShellCommands();
    ASSERT_GT(commands.size(), 20u);
    for (const std::string& name : commands)
        EXPECT_NE(ShellCommandOf(name), nullptr) << name << " has no row in the sweep's table";
    for (const ShellCommand& command : kShellCommands)
        EXPECT_NE(std::find(commands.begin(), commands.end(), command.name), commands.end())
            << command.name << " is no ___Shell command";
    for (const Expected& expected : kExpected)
        EXPECT_NE(FunctionOf(expected.name) != nullptr ||
                      (std::string(expected.name).rfind("shell:", 0) == 0 &&
                       ShellCommandOf(std::string(expected.name).substr(6)) != nullptr),
                  false)
            << expected.name << " is expected to fail but is no row";
}

class FunctionFaultsSweep : public logintest::LoginOnDatabase,
                            public testing::WithParamInterface<Row> {
protected:
    FunctionFaultsSweep() : LoginOnDatabase(false) {}
    void SetUp() override {
        MakeDatabase(true);
        IniFile ini(m_made.ini_file.c_str());
        ASSERT_EQ(ini.Set("CONNECT", "COMMANDTIMEOUT", "1"), 0);
        ASSERT_EQ(ini.Save(), 0);
    }

    const std::string& name() const { return std::get<0>(GetParam()); }
    Fault fault() const { return std::get<1>(GetParam()); }
    int piece() const { return std::get<2>(GetParam()); }

    // The sweep's records and files: six parts, the first with a document file, a text file.
    void Prepare() {
        std::string parts;
        for (int n = 0; n < kParts; ++n)
            parts += std::string(parts.empty() ? "" : ", ") + "(" + Part(n) +
                     ", 'DEMO.PART', 'Swept " + std::to_string(n) + "', 'demo', 7, '00001')";
        ASSERT_EQ(Rows("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, RIGHTS, STATUSKEY) "
                       "VALUES " +
                       parts),
                  "");
        testsupport::WriteFile("records.txt", "QELKEY;NAME\n" + Part(0) + ";Swept 0\n");
        m_package = importtest::WritePackage(
            "pkg",
            {"QEL_EXP_7",
             importtest::kElementColumns,
             {StagedPart(311, "Part 1", "P-11"), StagedPart(312, "Part 2", "P-12")}},
            {"QEL_XEXP_7",
             importtest::kLinkColumns,
             {importtest::LinkRow(411, 312, 311, "DEMO.XREF.PART")}},
            {"QEL_HEXP_7", importtest::kHistoryColumns, {}});
        fs::create_directory("dir");
        for (const char* demo : {"Status demo", "Lock demo"})
            m_named[demo] = Rows(std::string("SELECT CAST(QELKEY AS INTEGER) FROM ELEMENT WHERE "
                                             "NAME = '") +
                                 demo + "'");
        if (fault() == Fault::Refused) {
            ASSERT_EQ(testsupport::RefuseStatementsOf(m_made.database_file), SQLITE_OK);
        }
    }

    static std::string Part(int n) { return std::to_string(kFirstPart + n); }

    // The key of the element a row names ("" for none).
    std::string KeyOf(const std::string& on) const {
        if (on.empty())
            return "";
        if (on.size() == 2 && on[0] == 'P')
            return Part(on[1] - '0');
        const auto found = m_named.find(on);
        return found != m_named.end() ? found->second : "no element " + on;
    }

    static std::string StagedPart(int key, const std::string& name, const std::string& ident) {
        return "<QELKEY>" + std::to_string(key) +
               "</QELKEY><ENTITY_TYPE>DEMO.PART</ENTITY_TYPE><NAME>" + name + "</NAME><IDENT>" +
               ident +
               "</IDENT><STATUSKEY>00001</STATUSKEY><QEL_MASTER_ELEMENT>1</QEL_MASTER_ELEMENT>"
               "<QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES>";
    }

    // The text with "$P0".. replaced by the parts' keys and "$PKG" by the package's ini.
    std::string WithKeys(std::string text) const {
        for (std::size_t at; (at = text.find("$PKG")) != std::string::npos;)
            text.replace(at, 4, m_package);
        for (int n = kParts - 1; n >= 0; --n) {
            const std::string name = "$P" + std::to_string(n);
            for (std::size_t at; (at = text.find(name)) != std::string::npos;)
                text.replace(at, name.size(), Part(n));
        }
        return text;
    }

    // The row's setup line on its element (0 for none).
    int RunSetupLine(CVANTRELUser& session) const {
        if (name().rfind("shell:", 0) == 0)
            return 0;
        const Swept& swept = *FunctionOf(name());
        return *swept.setup == '\0'
                   ? 0
                   : CallOn(session, KeyOf(swept.on), "___ShellnoSubst", WithKeys(swept.setup));
    }

    // The function of the row on its element with its argument; again: its finishing line
    // where it has one.
    int Run(CVANTRELUser& session, bool again) const {
        if (name().rfind("shell:", 0) == 0)
            return CallOn(session, "", "___ShellnoSubst",
                          ShellCommandOf(name().substr(6))->command);
        const Swept& swept = *FunctionOf(name());
        if (again && swept.finishing != nullptr)
            return CallOn(session, "", swept.finishing, WithKeys(swept.finishingArgument));
        return CallOn(session, KeyOf(swept.on), swept.name, WithKeys(swept.argument));
    }

    static int CallOn(CVANTRELUser& session, const std::string& key, const std::string& name,
                      const std::string& argument) {
        LONG result = 0;
        const HRESULT hr =
            session.CallFunction(CComBSTR(std::string_view(key)), CComBSTR(std::string_view(name)),
                                 CComBSTR(std::string_view(argument)), CComBSTR(u""), &result);
        return FAILED(hr) ? hr : result;
    }

    // Runs the row's function in a child process with its failure armed at the nth operation
    // (none for 0): "<answer> <fired> <count> -<groups>", the groups being where the reads of a
    // statement or the writes of a commit began.
    std::string RunArmed(int n, bool again = false) {
        ChildProcess child([this, n, again](ChildProcess& self) {
            const CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
            if (Login(*session, "DEMO", m_made.demo_password) != 0) {
                self.Send("no login");
                return 0;
            }
            session->GetEnvironment().put(
                ("VTLDLLPath=" + fs::path(platform::os::OwnModuleFile()).parent_path().string())
                    .c_str());
            AnswerDialogs(*session);
            if (const int setup = RunSetupLine(*session); setup != 0 && !again) {
                self.Send("the setup answered " + std::to_string(setup));
                return 0;
            }
            // The database's files and the error logs are no files of the function's.
            testsupport::FaultWrite files(fs::current_path().string(),
                                          {fs::path(m_made.database_file).parent_path().string(),
                                           "errlog.err", "dw_error.err", "log"});
            Arm(files, n);
            const int answer = Run(*session, again);
            const auto [fired, count, groups] = Disarm(files, n);
            self.Send(std::to_string(answer) + " " + (fired ? "fired" : "clean") + " " +
                      std::to_string(count) + " " + groups);
            return 0;
        });
        const std::string line = child.Receive();
        const int ended = child.Wait();
        return ended == 0 ? line : "the child ended with " + std::to_string(ended) + ": " + line;
    }

    // The import's and the export's dialogs answered as the console client answers them without
    // a terminal: every element type offered followed, the current folder and the name "export".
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

    void Arm(testsupport::FaultWrite& files, int n) {
        switch (fault()) {
        case Fault::Refused:
            testsupport::RefusedStatements::Arm(n);
            break;
        case Fault::Disk:
            files.FailFrom(n, ENOSPC);
            break;
        case Fault::HeldLock:
            m_disk.ArmFrom(FaultVfs::Operation::WriteLock, n);
            break;
        default:
            m_disk.Arm(VfsOperation(), n);
        }
    }

    std::tuple<bool, int, std::string> Disarm(testsupport::FaultWrite& files, int n) {
        std::string groups = "-";
        switch (fault()) {
        case Fault::Refused: {
            const auto result = std::make_tuple(testsupport::RefusedStatements::Fired(),
                                                testsupport::RefusedStatements::Count(), groups);
            testsupport::RefusedStatements::Arm(0);
            return result;
        }
        case Fault::Disk: {
            const int count = files.Count();
            files.FailFrom(0, 0);
            return {n > 0 && count >= n, count, groups};
        }
        default:
            break;
        }
        const FaultVfs::Operation operation = VfsOperation();
        for (const int before : operation == FaultVfs::Operation::Write
                                    ? m_disk.WritesBeforeSyncs()
                                    : m_disk.ReadsBeforeStatements())
            groups += "," + std::to_string(before);
        const auto result = std::make_tuple(m_disk.Fired(), m_disk.Count(operation), groups);
        m_disk.Arm(operation, 0);
        return result;
    }

    FaultVfs::Operation VfsOperation() const {
        switch (fault()) {
        case Fault::Read:
            return FaultVfs::Operation::Read;
        case Fault::Fetch:
            return FaultVfs::Operation::Fetch;
        case Fault::HeldLock:
            return FaultVfs::Operation::WriteLock;
        case Fault::Write:
            return FaultVfs::Operation::Write;
        default:
            return FaultVfs::Operation::Sync;
        }
    }

    // The database and the files as another client sees them: every table's rows in order, but
    // what differs between two runs that did the same (the times written, the keys drawn beyond
    // those the database held before the first run, the sessions' own log rows and the key
    // counters), and the files of the working folder with their contents.
    std::string Snapshot() const {
        std::string snapshot;
        for (const std::string& table : Tables()) {
            if (IsCounterTable(table))
                continue;
            snapshot += table + ":" + TableRows(table) + "\n";
        }
        return snapshot + Files(fs::current_path(), "");
    }

    std::vector<std::string> Tables() const {
        std::vector<std::string> tables;
        std::istringstream names(
            Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                 "ORDER BY name"),
            std::ios::in);
        for (std::string name; std::getline(names, name, ';');)
            tables.push_back(name);
        return tables;
    }

    // The tables of no data of a function's: the key counters, and the installation's identity
    // (the database file's, which a restore replaces).
    static bool IsCounterTable(const std::string& table) {
        static const std::set<std::string> counters = {"VTL_KEYS", "QELKEYS", "KEYGEN",
                                                       "VTL_INSTALLATION"};
        return counters.count(table) != 0;
    }

    // The table's rows, each a sorted line of its columns' values, the times left out and the
    // keys drawn named "new".
    std::string TableRows(const std::string& table) const {
        sqlite3* db = nullptr;
        // Distinct rows: the event log's rows of a run again are history, not a half of the data.
        std::set<std::string> rows;
        if (sqlite3_open_v2(m_made.database_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &stmt,
                                   nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    std::string row;
                    bool sessionRow = false;
                    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                        const std::string column = sqlite3_column_name(stmt, i);
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                        std::string value = text != nullptr ? text : "-";
                        if (IsVolatile(column))
                            continue;
                        if (column == "LOG_SOURCE" &&
                            (value.rfind("VTL_LOGIN", 0) == 0 || value.rfind("VTL_LOGOUT", 0) == 0))
                            sessionRow = true;
                        // The journal's rows of the event log: the sessions' own among them.
                        if (table == "DML_LOG" && column == "BASETABLE" && value == "VTL_LOG")
                            sessionRow = true;
                        value = WithNewKeys(value);
                        row += column + "=" + value + ",";
                    }
                    if (!sessionRow)
                        rows.insert(row);
                }
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        std::string joined;
        for (const std::string& row : rows)
            joined += "\n  " + row;
        return joined;
    }

    static bool IsVolatile(const std::string& column) {
        static const std::regex times("(.*(DATE|TIME|_AT|STAMP).*)|LOG_TS|SESSION.*|PID|ID");
        return std::regex_match(column, times);
    }

    // The value with every number in it above the keys the database held before the first run
    // (a key drawn) as "new".
    std::string WithNewKeys(const std::string& value) const {
        static const std::regex number("[0-9]+(\\.[0-9]+)?");
        std::string replaced;
        std::size_t last = 0;
        for (auto it = std::sregex_iterator(value.begin(), value.end(), number);
             it != std::sregex_iterator(); ++it) {
            replaced += value.substr(last, it->position() - last);
            replaced += std::strtod(it->str().c_str(), nullptr) > m_lastKey ? "new" : it->str();
            last = it->position() + it->length();
        }
        return WithoutTimes(replaced + value.substr(last));
    }

    // The text with every run of six digits or more (a date or a time in a name) as "#".
    static std::string WithoutTimes(const std::string& text) {
        static const std::regex time("[0-9]{6,}");
        return std::regex_replace(text, time, "#");
    }

    // A file's content without its digits (the times written in it) and a package's random
    // identity; a zip archive's, whose entries carry their times packed, as none.
    static std::string ContentOf(const fs::path& file) {
        if (file.extension() == ".zip")
            return "";
        static const std::regex identity("Export_Id=[0-9A-Fa-f]*");
        std::string content =
            std::regex_replace(testsupport::ReadFile(file.string()), identity, "Export_Id=");
        content.erase(std::remove_if(content.begin(), content.end(),
                                     [](char c) { return c >= '0' && c <= '9'; }),
                      content.end());
        return content;
    }

    // The files below the folder, but the database's, the error logs and what the sweep keeps.
    static std::string Files(const fs::path& folder, const std::string& prefix) {
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (prefix.empty() && (name == "db" || name.rfind("kept.", 0) == 0 ||
                                   name == "errlog.err" || name == "dw_error.err" || name == "log"))
                continue;
            if (entry.is_directory())
                entries.push_back(WithoutTimes(prefix + name) + "/\n" +
                                  Files(entry.path(), prefix + name + "/"));
            else
                entries.push_back(
                    WithoutTimes(prefix + name) + " " +
                    std::to_string(std::hash<std::string>()(ContentOf(entry.path()))) + "\n");
        }
        std::sort(entries.begin(), entries.end());
        std::string joined;
        for (const std::string& entry : entries)
            joined += entry;
        return joined;
    }

    // The error logs' lines, their digits left out (the times they were written).
    static std::set<std::string> Logs() {
        std::set<std::string> lines;
        for (const char* file : {"errlog.err", "dw_error.err"})
            if (fs::exists(file)) {
                std::istringstream text(testsupport::ReadFile(file));
                for (std::string line; std::getline(text, line);) {
                    line.erase(std::remove_if(line.begin(), line.end(),
                                              [](char c) { return c >= '0' && c <= '9'; }),
                               line.end());
                    if (!line.empty() && line != "\r")
                        lines.insert(line);
                }
            }
        return lines;
    }

    // Whether the error logs hold a line that the clean run's do not.
    static bool Told(const std::set<std::string>& clean) {
        for (const std::string& line : Logs())
            if (clean.count(line) == 0)
                return true;
        return false;
    }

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

    // The database files and the working folder as they are now, kept for Restore.
    void Keep() {
        testsupport::KeepDatabaseFiles(m_made.database_file, "kept.db");
        fs::remove_all("kept.files");
        fs::create_directory("kept.files");
        for (const auto& entry : fs::directory_iterator(fs::current_path())) {
            const std::string name = entry.path().filename().string();
            if (name != "db" && name.rfind("kept.", 0) != 0)
                fs::copy(entry.path(), fs::path("kept.files") / name, fs::copy_options::recursive);
        }
        const std::string last = Rows("SELECT MAX(CAST(QELKEY AS INTEGER)) FROM ELEMENT");
        m_lastKey = std::max(std::strtod(last.c_str(), nullptr), 1.0e6);
    }
    void Restore() const {
        testsupport::RestoreDatabaseFiles(m_made.database_file, "kept.db");
        for (const auto& entry : fs::directory_iterator(fs::current_path())) {
            const std::string name = entry.path().filename().string();
            if (name != "db" && name.rfind("kept.", 0) != 0) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
                fs::remove_all(entry.path());
            }
        }
        for (const auto& entry : fs::directory_iterator("kept.files"))
            fs::copy(entry.path(), fs::current_path() / entry.path().filename(),
                     fs::copy_options::recursive);
    }

    static constexpr int kFirstPart = 7101;
    static constexpr int kParts = 6;
    FaultVfs m_disk;
    std::string m_package;
    std::map<std::string, std::string> m_named;
    double m_lastKey = 0;
};

// A row's failure points from its clean run: every one, but only the first read of each
// statement and the first write of each commit (a statement fails alike at any of its reads, a
// commit at any of its writes).
std::vector<int> FailurePoints(Fault fault, int count, const std::vector<int>& groups) {
    std::vector<int> points;
    if (fault != Fault::Write && fault != Fault::Read) {
        for (int n = 1; n <= count; ++n)
            points.push_back(n);
        return points;
    }
    std::set<int> firsts{1};
    for (const int before : groups)
        if (before < count)
            firsts.insert(before + 1);
    return {firsts.begin(), firsts.end()};
}

// The lines of one snapshot that the other lacks, each way, at most a few.
std::string Difference(const std::string& found, const std::string& expected) {
    const auto lines = [](const std::string& text) {
        std::multiset<std::string> set;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            set.insert(line);
        return set;
    };
    const std::multiset<std::string> a = lines(found);
    const std::multiset<std::string> b = lines(expected);
    std::string difference;
    int shown = 0;
    for (const std::string& line : a)
        if (b.count(line) < a.count(line) && ++shown <= 4)
            difference += "\n    + " + line.substr(0, 300);
    shown = 0;
    for (const std::string& line : b)
        if (a.count(line) < b.count(line) && ++shown <= 4)
            difference += "\n    - " + line.substr(0, 300);
    return difference;
}

struct Ran {
    int answer = -1;
    bool fired = false;
    int count = 0;
    std::vector<int> groups;
    bool valid = false;
};

Ran Parse(const std::string& line) {
    Ran ran;
    std::istringstream head(line);
    std::string fired;
    std::string groups;
    if (!(head >> ran.answer >> fired >> ran.count >> groups))
        return ran;
    std::istringstream begins(groups.substr(1));
    for (std::string n; std::getline(begins, n, ',');)
        if (!n.empty())
            ran.groups.push_back(std::stoi(n));
    ran.fired = fired == "fired";
    ran.valid = true;
    return ran;
}

TEST_P(FunctionFaultsSweep, EachRunAnswersAsTheCleanRunOrFailsWithAReasonAndLeavesNothingHalf) {
    Prepare();
    if (HasFatalFailure())
        return;
    Keep();
    const std::string before = Snapshot();
    const std::string cleanLine = RunArmed(0);
    const Ran clean = Parse(cleanLine);
    ASSERT_TRUE(clean.valid) << cleanLine;
    const std::string whole = Snapshot();
    const std::set<std::string> cleanLogs = Logs();
    const std::vector<int> points = Spread(FailurePoints(fault(), clean.count, clean.groups));
    // The findings of the runs: what failed, one line each.
    std::vector<std::string> findings;
    for (std::size_t i = piece(); i < points.size(); i += kPieces) {
        const int n = points[i];
        const std::string at = std::string(Name(fault())) + " " + std::to_string(n) + " of " +
                               std::to_string(clean.count) + ": ";
        Restore();
        const std::string line = RunArmed(n);
        const Ran ran = Parse(line);
        if (!ran.valid) {
            findings.push_back(at + line);
            continue;
        }
        if (!ran.fired)
            continue; // a run that took another way
        const std::string data = Snapshot();
        if (ran.answer == clean.answer) {
            if (data != whole)
                findings.push_back(at + "answered " + std::to_string(ran.answer) +
                                   " as the clean run, but left other data" +
                                   Difference(data, whole));
            continue;
        }
        if (!Told(cleanLogs))
            findings.push_back(at + "answered " + std::to_string(ran.answer) + " without a reason");
        if (data == before)
            continue;
        const Ran again = Parse(RunArmed(0, true));
        if (const std::string after = Snapshot(); after != whole)
            findings.push_back(at + "answered " + std::to_string(ran.answer) +
                               "; its data are not whole after it was run again (answer " +
                               std::to_string(again.answer) + ")" + Difference(after, whole));
    }
    // The row's figures, for the test's output: the failure points it met and ran.
    std::printf("swept %s under %s: %d operations, %zu failure points, %zu run\n", name().c_str(),
                Name(fault()), clean.count,
                FailurePoints(fault(), clean.count, clean.groups).size(), points.size());
    std::string found;
    for (const std::string& finding : findings)
        found += "\n  " + finding;
    if (const Expected* expected = ExpectedOf(name(), fault())) {
        // The sanitizers' builds run only a few of a row's failure points, which may miss the
        // place that fails: there a row expected to fail may pass.
        EXPECT_TRUE(kFewPointsRun || !findings.empty())
            << name() << " under " << Name(fault()) << " passes: remove its expected failure ("
            << expected->reason << ")";
        return;
    }
    EXPECT_TRUE(findings.empty()) << name() << " (clean answer " << clean.answer << ", "
                                  << clean.count << " " << Name(fault()) << ")" << found;
}

std::vector<Row> Rows() {
    std::vector<Row> rows;
    std::vector<std::string> names;
    for (const Swept& swept : kFunctions)
        names.emplace_back(swept.name);
    for (const ShellCommand& command : kShellCommands)
        if (command.command != nullptr)
            names.push_back(std::string("shell:") + command.name);
    for (const std::string& name : names)
        for (const Fault fault : kFaults)
            for (int piece = 0; piece < kPieces; ++piece)
                rows.emplace_back(name, fault, piece);
    return rows;
}

std::string RowName(const testing::TestParamInfo<Row>& info) {
    std::string name = std::get<0>(info.param);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    name += std::string("_") + Name(std::get<1>(info.param));
    if (kPieces > 1)
        name += "_" + std::to_string(std::get<2>(info.param) + 1) + "of" + std::to_string(kPieces);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Sweep, FunctionFaultsSweep, testing::ValuesIn(Rows()), RowName);

} // namespace
