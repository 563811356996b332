// An element import cut short, on each personality: "___ImportElement -struct" of a staged master
// element ends its process at each of its commits in turn, as a kill would; whatever it left, the
// element with its structure, its link and its history is there wholly or not at all, and running
// the import of the master elements again over the same staging tables finishes it, every element,
// link and history row there once, with the owner and rights of new elements. With a transition
// flagged Import, an import ended at the start of any of its status steps and finished ends as one
// never ended, and finishing a whole import changes nothing. The sessions run in child processes;
// the test's own process reads the database file directly, between them.
#include "functions/framework/framework_support.h"
#include "import_package_files.h"
#include "interfaces/named_maps.h"
#include "platform/os/own_module.h"
#include "session/login_on_database.h"
#include "staged_row.h"
#include "support/child_process.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::FaultVfs;

constexpr int kEnded = 42;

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

class ImportInterrupted : public logintest::LoginOnDatabase,
                          public testing::WithParamInterface<bool> {
protected:
    ImportInterrupted() : LoginOnDatabase(GetParam()) {}
    void SetUp() override {
        MakeDatabase(true);
        // Two parts linked, each with a row of history, as the README's export of them.
        m_package = importtest::WritePackage(
            "pkg",
            {"QEL_EXP_7",
             importtest::kElementColumns,
             {ExportedPart(311, "Part 1", "P-11"), ExportedPart(312, "Part 2", "P-12")}},
            {"QEL_XEXP_7",
             importtest::kLinkColumns,
             {importtest::LinkRow(411, 312, 311, "DEMO.XREF.PART")}},
            {"QEL_HEXP_7",
             importtest::kHistoryColumns,
             {HistoryRow(511, "P-11"), HistoryRow(512, "P-12")}});
    }

    // Runs body in a child process on a session of the demo user; its answer, or kEnded when the
    // file system ended the child. The child may send one line before it ends.
    int InChild(const std::function<int(CVANTRELUser&, ChildProcess&)>& body,
                std::string* line = nullptr) {
        ChildProcess child([&](ChildProcess& self) {
            const CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
            if (Login(*session, "DEMO", m_made.demo_password) != 0)
                return 90;
            const std::string modules = fs::path(platform::os::OwnModuleFile()).parent_path();
            session->GetEnvironment().put(("VTLDLLPath=" + modules).c_str());
            return body(*session, self);
        });
        if (line != nullptr)
            *line = child.Receive();
        return child.Wait();
    }
    static int Call(CVANTRELUser& session, VTL_DB_WD* context, const char* name,
                    const char* argument) {
        return session.CallInternalFunction(context, name, argument, nullptr);
    }
    // "___ImportElement -struct -silent" on the staged master element 311.
    static int ImportFirstPart(CVANTRELUser& session) {
        VTL_DB_WD row;
        importtest::OnStagedRow(session, "QEL_EXP_7", 311, row);
        return row.getIRecordBuffer() != nullptr
                   ? Call(session, &row, "___ImportElement", "-struct -silent")
                   : 91;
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
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return rows;
    }
    // What the import brought, each row once: "elements | links | history".
    std::string Imported() const {
        return Rows("SELECT group_concat(QELKEY) FROM (SELECT CAST(QELKEY AS INTEGER) AS QELKEY "
                    "FROM ELEMENT WHERE QELKEY IN (311, 312) ORDER BY 1)") +
               " | " +
               Rows("SELECT group_concat(QELKEY) FROM (SELECT CAST(QELKEY AS INTEGER) AS QELKEY "
                    "FROM XREF_ELEMENT WHERE QELKEY = 411 OR PARENT_QELKEY IN (311, 312) OR "
                    "CHILD_QELKEY IN (311, 312) ORDER BY 1)") +
               " | " +
               Rows("SELECT group_concat(QELKEY) FROM (SELECT CAST(QELKEY AS INTEGER) AS QELKEY "
                    "FROM HISTORY_PART WHERE IDENT IN ('P-11', 'P-12') ORDER BY 1)");
    }
    // Removes what the import brought, and what the staging table keeps of it, for the next
    // round.
    void Forget() const {
        for (const char* statement : {"DELETE FROM ELEMENT WHERE QELKEY IN (311, 312)",
                                      "DELETE FROM XREF_ELEMENT WHERE QELKEY = 411",
                                      "DELETE FROM HISTORY_PART WHERE IDENT IN ('P-11', 'P-12')",
                                      "UPDATE QEL_EXP_7 SET QEL_IMP_DONE = 0"})
            EXPECT_EQ(Rows(statement), "") << statement;
    }

    FaultVfs m_disk;
    std::string m_package;
};

TEST_P(ImportInterrupted, AnImportCutShortAtEachCommitIsWholeOrNothingAndFinishesOnARun) {
    // The package staged, its import folder record made.
    ASSERT_EQ(InChild([&](CVANTRELUser& session, ChildProcess&) {
                  INamedMaps* maps = session.GetNamedMaps();
                  maps->Create("IMP");
                  maps->SetValue("IMP", "ImportPackageFile", m_package);
                  VTL_DB_WD context;
                  context.setCU(&session);
                  return Call(session, &context, "___ImportExecute", "IMP -silent");
              }),
              0);
    // The commits of one import of the first part with its structure.
    std::string commits;
    ASSERT_EQ(InChild(
                  [&](CVANTRELUser& session, ChildProcess& self) {
                      m_disk.Arm(FaultVfs::Operation::Sync, 0);
                      const int result = ImportFirstPart(session);
                      self.Send(std::to_string(m_disk.Count(FaultVfs::Operation::Sync)));
                      return result;
                  },
                  &commits),
              0);
    ASSERT_EQ(Imported(), "311,312 | 411 | 511,512");
    const int count = std::stoi(commits);
    ASSERT_GT(count, 3);
    // The README's import of every master element with its structure.
    const auto finish = [&](CVANTRELUser& session, ChildProcess&) {
        VTL_DB_WD context;
        context.setCU(&session);
        return Call(session, &context, "___ForAllRela",
                    "db=QEL_EXP_7 \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent");
    };
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE("the import ended at its commit " + std::to_string(n) + " of " + commits);
        Forget();
        ASSERT_EQ(Imported(), "- | - | -");
        EXPECT_EQ(InChild([&](CVANTRELUser& session, ChildProcess&) {
                      m_disk.EndProcessAt(FaultVfs::Operation::Sync, n, kEnded);
                      return ImportFirstPart(session);
                  }),
                  kEnded);
        const std::string left = Imported();
        EXPECT_TRUE(left == "- | - | -" || left == "311,312 | 411 | 511,512") << left;

        EXPECT_EQ(InChild(finish), 0);
        EXPECT_EQ(Imported(), "311,312 | 411 | 511,512");
        EXPECT_EQ(Rows("SELECT CAST(QELKEY AS INTEGER), OWNER, RIGHTS, STATUSKEY FROM ELEMENT "
                       "WHERE QELKEY IN (311, 312) ORDER BY QELKEY"),
                  "311,demo,7,00001;312,demo,7,00001");
    }
}

// When the probe of that name is called for the nth time, it ends the process before it notes
// anything, as a kill at the start of that step would.
struct End {
    const char* probe = "";
    int n = 0;
};

// The package of a structure whose master 311 links the new part 312 below it and the part 313,
// which the database already holds in the status 00001. The transition from 00001 to 00003 is
// flagged Import, so 313 moves along it before its copy, and the new parts enter 00001 and then
// move. Each transition's command and each entry command of 00001 notes the element in a file,
// as the demo's ImportElement does in imported.txt, and each import writes its log row.
class ImportResumed : public ImportInterrupted {
protected:
    void SetUp() override {
        ImportInterrupted::SetUp();
        const auto part = [](int key, const std::string& ident) {
            return "<QELKEY>" + std::to_string(key) +
                   "</QELKEY><ENTITY_TYPE>DEMO.PART</ENTITY_TYPE><NAME>Part</NAME><IDENT>" + ident +
                   "</IDENT><STATUSKEY>00001</STATUSKEY><QEL_MASTER_ELEMENT>" +
                   (key == 311 ? "1" : "0") +
                   "</QEL_MASTER_ELEMENT><QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES>";
        };
        m_package = importtest::WritePackage(
            "tree",
            {"QEL_EXP_8",
             importtest::kElementColumns,
             {part(311, "P-11"), part(312, "P-12"), part(313, "P-13")}},
            {"QEL_XEXP_8",
             importtest::kLinkColumns,
             {importtest::LinkRow(411, 311, 312, "DEMO.XREF.PART"),
              importtest::LinkRow(413, 311, 313, "DEMO.XREF.PART")}},
            {"QEL_HEXP_8",
             importtest::kHistoryColumns,
             {HistoryRow(511, "P-11"), HistoryRow(512, "P-12"), HistoryRow(513, "P-13")}});
    }

    // The session configured as told above.
    static int Configured(CVANTRELUser& session, End end) {
        const bool set = testsupport::Unrecorded(session, [](Configuration& configuration) {
            return testsupport::SetComponentAttributes(
                       configuration, "/QEL:vuv", "Status/00001/00003",
                       {{"Import", "TRUE"}, {"Command", " Moved"}}) &&
                   testsupport::SetComponentAttributes(configuration, "/QEL:vuv", "Status/00001",
                                                       {{"OnEnter", " Entered"}});
        });
        for (const char* name : {"Moved", "Entered"}) {
            frameworktest::ProbeFunc& probe =
                frameworktest::AddProbe(*session.GetInternalFunctions(), name, 0, 0);
            probe.body = [name, end, calls = 0](frameworktest::ProbeFunc&, VTL_DB_WD* context,
                                                const char*, const char*) mutable {
                if (std::string(name) == end.probe && ++calls == end.n)
                    _exit(kEnded);
                CComVariant key;
                context->getIRecordBuffer()->GetValue(CComVariant(u"QELKEY"), &key);
                key.ChangeType(VT_I4);
                std::ofstream(std::string(name) + ".txt", std::ios::app) << key.lVal << "\n";
                return 0;
            };
        }
        session.GetLogEventFilter().SetEnabled("VTL_IMPORT", true);
        return set ? 0 : 92;
    }
    // The README's element import of the master elements with their structure.
    static int ImportMasters(CVANTRELUser& session, End end = {}) {
        if (const int configured = Configured(session, end); configured != 0)
            return configured;
        VTL_DB_WD context;
        context.setCU(&session);
        return Call(session, &context, "___ForAllRela",
                    "db=QEL_EXP_8 \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent");
    }

    // The database files as they are now, kept for Restore.
    void Keep() const {
        for (const std::string suffix : {"", "-wal", "-shm"}) {
            fs::remove("kept.db" + suffix);
            if (fs::exists(m_made.database_file + suffix))
                fs::copy_file(m_made.database_file + suffix, "kept.db" + suffix);
        }
    }
    // The database files as Keep found them, and no notes.
    void Restore() const {
        for (const std::string suffix : {"", "-wal", "-shm"}) {
            fs::remove(m_made.database_file + suffix);
            if (fs::exists("kept.db" + suffix))
                fs::copy_file("kept.db" + suffix, m_made.database_file + suffix);
        }
        for (const char* notes : {"imported.txt", "Moved.txt", "Entered.txt"})
            fs::remove(notes);
    }
    // The lines of a file without their carriage returns, sorted and joined by ",".
    static std::string Notes(const char* file) {
        std::istringstream text(testsupport::ReadFile(file));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        std::sort(lines.begin(), lines.end());
        std::string joined;
        for (const std::string& line : lines)
            joined += (joined.empty() ? "" : ",") + line;
        return joined;
    }
    // What the import left: the elements with their statuses, owners and rights, the links, the
    // history, the import's log rows and the notes of ImportElement, the transitions and the
    // entries.
    std::string State() const {
        return Rows("SELECT CAST(QELKEY AS INTEGER), STATUSKEY, OWNER, RIGHTS FROM ELEMENT WHERE "
                    "QELKEY IN (311, 312, 313) ORDER BY QELKEY") +
               " | " +
               Rows("SELECT CAST(QELKEY AS INTEGER) FROM XREF_ELEMENT WHERE QELKEY IN (411, 413) "
                    "ORDER BY QELKEY") +
               " | " +
               Rows("SELECT CAST(QELKEY AS INTEGER) FROM HISTORY_PART WHERE QELKEY IN (511, 512, "
                    "513) ORDER BY QELKEY") +
               " | log " +
               Rows("SELECT CAST(LOGQELKEY AS INTEGER), COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = "
                    "'VTL_IMPORT' GROUP BY LOGQELKEY ORDER BY LOGQELKEY") +
               " | imported " + Notes("imported.txt") + " | moved " + Notes("Moved.txt") +
               " | entered " + Notes("Entered.txt");
    }
};

TEST_P(ImportResumed, AnImportEndedAtTheStartOfAnyStepFinishesAsOneNeverEnded) {
    // The part 313 in the database, the package staged.
    EXPECT_EQ(Rows("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT, OWNER, RIGHTS, "
                   "STATUSKEY) VALUES (313, 'DEMO.PART', 'Old', 'P-13', 'demo', 3, '00001')"),
              "");
    ASSERT_EQ(InChild([&](CVANTRELUser& session, ChildProcess&) {
                  INamedMaps* maps = session.GetNamedMaps();
                  maps->Create("IMP");
                  maps->SetValue("IMP", "ImportPackageFile", m_package);
                  VTL_DB_WD context;
                  context.setCU(&session);
                  return Call(session, &context, "___ImportExecute", "IMP -silent");
              }),
              0);
    Keep();
    const auto finish = [](CVANTRELUser& session, ChildProcess&) { return ImportMasters(session); };

    // Never ended; then finished: nothing changes. The new parts took the defaults of their type
    // and moved on from their staged status; the part that was there moved before its copy
    // overwrote it with the staged row.
    ASSERT_EQ(InChild(finish), 0);
    const std::string whole = State();
    ASSERT_EQ(whole, "311,00003,demo,1;312,00003,demo,1;313,00001,-,- | 411;413 | 511;512;513 | "
                     "log 311,1;312,1;313,1 | imported imported 311.00000,imported "
                     "312.00000,imported 313.00000 | moved 311,312,313 | entered 311,312");
    EXPECT_EQ(InChild(finish), 0);
    EXPECT_EQ(State(), whole);

    // Ended at the start of each status move and each entry: 313 moving before its copy, 311
    // and 312 entering their staged status and then moving on, after the copy, ImportElement and
    // the log rows of all three.
    const End kEnds[] = {{"Moved", 1}, {"Entered", 1}, {"Entered", 2}, {"Moved", 2}, {"Moved", 3}};
    for (const End& end : kEnds) {
        SCOPED_TRACE(std::string("ended at the call ") + std::to_string(end.n) + " of " +
                     end.probe);
        Restore();
        EXPECT_EQ(InChild([&](CVANTRELUser& session, ChildProcess&) {
                      return ImportMasters(session, end);
                  }),
                  kEnded);
        EXPECT_NE(State(), whole);
        EXPECT_EQ(InChild(finish), 0);
        EXPECT_EQ(State(), whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, ImportResumed, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

INSTANTIATE_TEST_SUITE_P(Personalities, ImportInterrupted, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
