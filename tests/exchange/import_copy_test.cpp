// An element import cut short, on each personality. The README's import of the master elements
// with their structure ends its process at a write of the database files, as a kill would end it
// there: at the first write of each of its commits in turn, which stands for every write of that
// commit. Whatever it left, the structure's copy is there wholly or not at all, and the README's
// finishing line over the same staging tables then leaves everything as an import never cut short
// does, but for what the README names, at most one of them for one cut: ImportElement, an
// element's log row, entry commands or a status change's commands run again, and a status change
// whose new status was written left as far as it came. The transitions flagged Import form a
// chain, so that a move made twice shows. An import ended at the start of any of its status steps
// finishes as one never ended, and finishing a whole import changes nothing. The sessions run in
// child processes; the test's own process reads the database file directly, between them.
#include "functions/framework/framework_support.h"
#include "import_package_files.h"
#include "interfaces/named_maps.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/os/own_module.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/child_process.h"
#include "support/fault_vfs.h"
#include "support/kept_database.h"
#include "support/shipped_texts_here.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::FaultVfs;

constexpr int kEnded = 42;

std::string ExportedPart(int key, const std::string& name, const std::string& ident, bool master) {
    return "<QELKEY>" + std::to_string(key) +
           "</QELKEY><ENTITY_TYPE>DEMO.PART</ENTITY_TYPE><NAME>" + name + "</NAME><IDENT>" + ident +
           "</IDENT><STATUSKEY>00001</STATUSKEY><QEL_MASTER_ELEMENT>" + (master ? "1" : "0") +
           "</QEL_MASTER_ELEMENT><QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES>";
}

std::string HistoryRow(int key, const std::string& ident) {
    return "<QELKEY>" + std::to_string(key) + "</QELKEY><IDENT>" + ident +
           "</IDENT><REVISION>A</REVISION><QEL_EXP_TABLES>HISTORY_PART</QEL_EXP_TABLES>";
}

// When the probe of that name is called for the nth time, it ends the process before it notes
// anything, as a kill at the start of that step would; or, given one, it runs the pause there and
// then goes on.
struct End {
    const char* probe = "";
    int n = 0;
    std::function<void()> pause = {};
};

// The lines of a file without their carriage returns, sorted.
std::vector<std::string> Lines(const char* file) {
    std::istringstream text(testsupport::ReadFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : ",") + line;
    return joined;
}

// What an import left: the parts with their statuses, owners and rights, the links, the history
// and the marked staged elements ("a,b;c,d"); the import's log rows of each part; the notes of
// ImportElement, the transitions' commands and the entry commands of 00001 (sorted lines).
struct Outcome {
    std::string parts;
    std::string links;
    std::string history;
    std::string marked;
    std::map<std::string, int> logRows;
    std::map<std::string, std::vector<std::string>> notes;

    std::string Text() const {
        std::string text = parts + " | " + links + " | " + history + " | marked " + marked + " |";
        for (const auto& [key, count] : logRows)
            text += " log " + key + " " + std::to_string(count);
        for (const auto& [file, lines] : notes)
            text += " | " + file + " " + Joined(lines);
        return text;
    }
};

// The differences the README names between an import cut short and finished and one never cut
// short.
const char* const kNamed[] = {"imported.txt run again", "a log row written again",
                              "Entered.txt run again", "Moved.txt run again",
                              "a status change left as far as it came"};

// The rows of a text of rows joined by ";".
std::vector<std::string> Split(const std::string& rows) {
    std::vector<std::string> split;
    std::istringstream text(rows);
    for (std::string row; std::getline(text, row, ';');)
        split.push_back(row);
    return split;
}

// The row of a part without its rights.
std::string WithoutRights(const std::string& part) {
    return part.substr(0, part.rfind(','));
}

// Each difference of the cut import's outcome from the whole one, named as the README names it
// when it does, else told as it is. A part that a status change cut short left in its new status
// 00003 keeps the rights of 00001, where the demo's entry commands gave it W and D, which 00003
// takes away.
std::vector<std::string> Differences(const Outcome& whole, const Outcome& cut) {
    std::vector<std::string> differences;
    const std::vector<std::string> wholeParts = Split(whole.parts);
    const std::vector<std::string> cutParts = Split(cut.parts);
    if (cutParts.size() != wholeParts.size())
        differences.push_back("parts " + cut.parts + " for " + whole.parts);
    for (std::size_t i = 0; i < cutParts.size() && i < wholeParts.size(); ++i) {
        if (cutParts[i] == wholeParts[i])
            continue;
        const bool leftInNewStatus = WithoutRights(cutParts[i]) == WithoutRights(wholeParts[i]) &&
                                     cutParts[i].ends_with(",demo,7");
        differences.push_back(leftInNewStatus ? "a status change left as far as it came"
                                              : "part " + cutParts[i] + " for " + wholeParts[i]);
    }
    for (const auto& [name, wholeRows, cutRows] :
         {std::tuple{"links", whole.links, cut.links},
          std::tuple{"history", whole.history, cut.history},
          std::tuple{"marks", whole.marked, cut.marked}})
        if (cutRows != wholeRows)
            differences.push_back(std::string(name) + " " + cutRows + " for " + wholeRows);
    for (const auto& [key, count] : cut.logRows) {
        const auto kept = whole.logRows.find(key);
        const int wanted = kept == whole.logRows.end() ? 0 : kept->second;
        if (count != wanted)
            differences.push_back(count == wanted + 1 && wanted > 0
                                      ? "a log row written again"
                                      : "log rows of " + key + ": " + std::to_string(count));
    }
    if (cut.logRows.size() != whole.logRows.size())
        differences.push_back("log rows of " + std::to_string(cut.logRows.size()) + " parts");
    for (const auto& [file, lines] : whole.notes) {
        const std::vector<std::string>& cutLines = cut.notes.at(file);
        if (cutLines == lines)
            continue;
        std::vector<std::string> extra;
        std::set_difference(cutLines.begin(), cutLines.end(), lines.begin(), lines.end(),
                            std::back_inserter(extra));
        const bool again = cutLines.size() == lines.size() + 1 && extra.size() == 1 &&
                           std::binary_search(lines.begin(), lines.end(), extra.front());
        differences.push_back(again ? file + " run again"
                                    : file + " " + Joined(cutLines) + " for " + Joined(lines));
    }
    return differences;
}

// The package of two parts linked, 312 above 311, each a master element with a row of history,
// as the README's export of them; the database already holds 312 in the status 00001. The
// transitions from 00001 to 00003 and back are flagged Import, so 312 moves along the first
// before its copy and the new part 311 enters 00001 and then moves along it. Each transition's
// command and the entry command of 00001 note the element in a file, as the demo's ImportElement
// does in imported.txt, and each import writes its log row.
class ImportInterrupted : public logintest::LoginOnDatabase,
                          public testing::WithParamInterface<bool> {
protected:
    ImportInterrupted() : LoginOnDatabase(GetParam()) {}
    void SetUp() override {
        MakeDatabase(true);
        m_package =
            importtest::WritePackage("pkg",
                                     {"QEL_EXP_7",
                                      importtest::kElementColumns,
                                      {ExportedPart(311, "Part 1", "P-11", true),
                                       ExportedPart(312, "Part 2", "P-12", true)}},
                                     {"QEL_XEXP_7",
                                      importtest::kLinkColumns,
                                      {importtest::LinkRow(411, 312, 311, "DEMO.XREF.PART")}},
                                     {"QEL_HEXP_7",
                                      importtest::kHistoryColumns,
                                      {HistoryRow(511, "P-11"), HistoryRow(512, "P-12")}});
        m_elements = "QEL_EXP_7";
        m_existing = 312;
    }

    // The existing part in the database, the package staged and checked, the database files
    // kept for Restore.
    void Stage() {
        EXPECT_EQ(Rows("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT, OWNER, RIGHTS, "
                       "STATUSKEY) VALUES (" +
                       std::to_string(m_existing) + ", 'DEMO.PART', 'Old', 'P-" +
                       std::to_string(m_existing - 300) + "', 'demo', 3, '00001')"),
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
    }

    // Runs body in a child process on a session of the demo user; its answer, or kEnded when the
    // file system ended the child. The child may send one line before it ends.
    int InChild(const std::function<int(CVANTRELUser&, ChildProcess&)>& body,
                std::string* line = nullptr) {
        const std::unique_ptr<ChildProcess> child = Start(body);
        if (line != nullptr)
            *line = child->Receive();
        return child->Wait();
    }
    // Starts body in a child process on a session of the demo user, as InChild does, without
    // waiting for it.
    std::unique_ptr<ChildProcess>
    Start(const std::function<int(CVANTRELUser&, ChildProcess&)>& body) {
        return std::make_unique<ChildProcess>([this, body](ChildProcess& self) {
            const CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
            if (Login(*session, "DEMO", m_made.demo_password) != 0)
                return 90;
            const std::string modules = fs::path(platform::os::OwnModuleFile()).parent_path();
            session->GetEnvironment().put(("VTLDLLPath=" + modules).c_str());
            return body(*session, self);
        });
    }
    static int Call(CVANTRELUser& session, VTL_DB_WD* context, const char* name,
                    const char* argument) {
        return session.CallInternalFunction(context, name, argument, nullptr);
    }

    // The session configured as told above.
    static int Configured(CVANTRELUser& session, End end) {
        const bool set = testsupport::Unrecorded(session, [](Configuration& configuration) {
            return testsupport::SetComponentAttributes(
                       configuration, "/QEL:vuv", "Status/00001/00003",
                       {{"Import", "TRUE"}, {"Command", " Moved"}}) &&
                   testsupport::SetComponentAttributes(
                       configuration, "/QEL:vuv", "Status/00003/00001",
                       {{"Import", "TRUE"}, {"Command", " Moved"}}) &&
                   testsupport::SetComponentAttributes(configuration, "/QEL:vuv", "Status/00001",
                                                       {{"OnEnter", " Entered"}});
        });
        for (const char* name : {"Moved", "Entered"}) {
            frameworktest::ProbeFunc& probe =
                frameworktest::AddProbe(*session.GetInternalFunctions(), name, 0, 0);
            probe.body = [name, end, calls = 0](frameworktest::ProbeFunc&, VTL_DB_WD* context,
                                                const char*, const char*) mutable {
                if (std::string(name) == end.probe && ++calls == end.n) {
                    if (!end.pause)
                        _exit(kEnded);
                    end.pause();
                }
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
    // The README's element import of the master elements with their structure, which is also
    // its line that finishes an import cut short.
    int ImportMasters(CVANTRELUser& session, End end = {}) const {
        if (const int configured = Configured(session, end); configured != 0)
            return configured;
        VTL_DB_WD context;
        context.setCU(&session);
        const std::string line =
            "db=" + m_elements + " \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent";
        return Call(session, &context, "___ForAllRela", line.c_str());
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

    // The database files as they are now, kept for Restore.
    void Keep() const { testsupport::KeepDatabaseFiles(m_made.database_file, "kept.db"); }
    // The database files as Keep found them, and no notes.
    void Restore() const {
        testsupport::RestoreDatabaseFiles(m_made.database_file, "kept.db");
        for (const char* notes : {"imported.txt", "Moved.txt", "Entered.txt"})
            fs::remove(notes);
    }

    Outcome Now() const {
        const std::string parts = "QELKEY > 300 AND QELKEY < 400";
        Outcome outcome{
            Rows("SELECT CAST(QELKEY AS INTEGER), NAME, STATUSKEY, OWNER, RIGHTS FROM ELEMENT "
                 "WHERE " +
                 parts + " ORDER BY QELKEY"),
            Rows("SELECT CAST(QELKEY AS INTEGER) FROM XREF_ELEMENT WHERE QELKEY > 400 AND QELKEY "
                 "< 500 ORDER BY QELKEY"),
            Rows("SELECT CAST(QELKEY AS INTEGER) FROM HISTORY_PART WHERE QELKEY > 500 AND QELKEY "
                 "< 600 ORDER BY QELKEY"),
            Rows("SELECT CAST(QELKEY AS INTEGER) FROM " + m_elements +
                 " WHERE QEL_MARK_FLAG = 1 ORDER BY QELKEY"),
            {},
            {}};
        std::istringstream log(Rows("SELECT CAST(LOGQELKEY AS INTEGER), COUNT(*) FROM VTL_LOG "
                                    "WHERE LOG_SOURCE = 'VTL_IMPORT' GROUP BY LOGQELKEY"));
        for (std::string row; std::getline(log, row, ';');)
            outcome.logRows[row.substr(0, row.find(','))] =
                std::stoi(row.substr(row.find(',') + 1));
        for (const char* file : {"imported.txt", "Moved.txt", "Entered.txt"})
            outcome.notes[file] = Lines(file);
        return outcome;
    }
    // What the copy of the structure left: the names of the parts, the links and the history.
    std::string Copied() const {
        const Outcome now = Now();
        std::string names = Rows("SELECT group_concat(NAME) FROM (SELECT NAME FROM ELEMENT WHERE "
                                 "QELKEY > 300 AND QELKEY < 400 ORDER BY QELKEY)");
        return names + " | " + now.links + " | " + now.history;
    }

    FaultVfs m_disk;
    std::string m_package;
    std::string m_elements;
    int m_existing = 0;
};

TEST_P(ImportInterrupted, AnImportCutShortAtAnyWriteFinishesAsOneNeverCutShort) {
    Stage();
    const std::string nothing = Copied();
    ASSERT_EQ(nothing, "Old |  | ");
    // Never cut short, the writes and the commits counted: the new part took the defaults of its
    // type, the rights its entry gave it, and moved on, once, from its staged status; the part
    // that was there moved before its copy overwrote it with the staged row (the package carries
    // no owner or rights). The second master's call brings nothing and leaves the marks of the
    // structure's import.
    std::string counts;
    ASSERT_EQ(InChild(
                  [&](CVANTRELUser& session, ChildProcess& self) {
                      m_disk.Arm(FaultVfs::Operation::Write, 0);
                      const int result = ImportMasters(session);
                      std::string line = std::to_string(m_disk.Count(FaultVfs::Operation::Write));
                      for (const int writes : m_disk.WritesBeforeSyncs())
                          line += " " + std::to_string(writes);
                      self.Send(line);
                      return result;
                  },
                  &counts),
              0);
    const Outcome whole = Now();
    ASSERT_EQ(whole.Text(),
              "311,Part 1,00003,demo,1;312,Part 2,00001,-,- | 411 | 511;512 | marked 311;312 | "
              "log 311 1 log 312 1 | Entered.txt 311 | Moved.txt 311,312 | imported.txt imported "
              "311.00000,imported 312.00000");
    ASSERT_EQ(Copied(), "Part 1,Part 2 | 411 | 511;512");

    // Ended at the first write of each commit.
    std::istringstream numbers(counts);
    int writes = 0;
    numbers >> writes;
    std::vector<int> cuts{1};
    for (int before = 0; numbers >> before;)
        if (before < writes && before + 1 != cuts.back())
            cuts.push_back(before + 1);
    ASSERT_GT(cuts.size(), 10u) << counts;
    const auto finish = [&](CVANTRELUser& session, ChildProcess&) {
        return ImportMasters(session);
    };
    for (const int n : cuts) {
        SCOPED_TRACE("the import ended at its write " + std::to_string(n) + " of " +
                     std::to_string(writes));
        Restore();
        ASSERT_EQ(InChild([&](CVANTRELUser& session, ChildProcess&) {
                      m_disk.EndProcessAt(FaultVfs::Operation::Write, n, kEnded);
                      return ImportMasters(session);
                  }),
                  kEnded);
        const std::string left = Copied();
        EXPECT_TRUE(left == nothing || left == "Part 1,Part 2 | 411 | 511;512") << left;

        EXPECT_EQ(InChild(finish), 0);
        const Outcome finished = Now();
        const std::vector<std::string> differences = Differences(whole, finished);
        EXPECT_LE(differences.size(), 1u) << finished.Text();
        for (const std::string& difference : differences)
            EXPECT_NE(std::find(std::begin(kNamed), std::end(kNamed), difference), std::end(kNamed))
                << difference << "\n"
                << finished.Text();
    }
}

// The package of a structure whose master 311 links the new part 312 below it and the part 313,
// which the database already holds in the status 00001, configured as above.
class ImportResumed : public ImportInterrupted {
protected:
    void SetUp() override {
        MakeDatabase(true);
        const auto part = [](int key, const std::string& ident) {
            return ExportedPart(key, "Part", ident, key == 311);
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
        m_elements = "QEL_EXP_8";
        m_existing = 313;
    }
};

TEST_P(ImportResumed, AnImportEndedAtTheStartOfAnyStepFinishesAsOneNeverEnded) {
    Stage();
    const auto finish = [&](CVANTRELUser& session, ChildProcess&) {
        return ImportMasters(session);
    };

    // Never ended; then finished: nothing changes. The new parts took the defaults of their type
    // and moved on from their staged status; the part that was there moved before its copy
    // overwrote it with the staged row.
    ASSERT_EQ(InChild(finish), 0);
    const std::string whole = Now().Text();
    ASSERT_EQ(whole, "311,Part,00003,demo,1;312,Part,00003,demo,1;313,Part,00001,-,- | 411;413 | "
                     "511;512;513 | marked 311;312;313 | log 311 1 log 312 1 log 313 1 | "
                     "Entered.txt 311,312 | Moved.txt 311,312,313 | imported.txt imported "
                     "311.00000,imported 312.00000,imported 313.00000");
    EXPECT_EQ(InChild(finish), 0);
    EXPECT_EQ(Now().Text(), whole);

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
        EXPECT_NE(Now().Text(), whole);
        EXPECT_EQ(InChild(finish), 0);
        EXPECT_EQ(Now().Text(), whole);
    }
}

// A write the database refuses (a trigger stands for the server's refusal) fails the import and
// leaves its step undone: once the database takes the write again, the finishing line does what
// is missing and the import ends as one never refused, but that a status change taken back for
// its refused log row runs its commands again when it is made.
TEST_P(ImportResumed, AWriteTheDatabaseRefusedIsDoneByTheFinishingLine) {
    Stage();
    const auto finish = [&](CVANTRELUser& session, ChildProcess&) {
        return ImportMasters(session);
    };
    ASSERT_EQ(InChild(finish), 0);
    const Outcome whole = Now();
    struct Case {
        const char* refused;
        const char* trigger;
        const char* alsoTrigger = nullptr; // a second refusal in the same case
    };
    const Case kCases[] = {
        {"every event log row but the logins'",
         "BEFORE INSERT ON VTL_LOG WHEN NEW.LOG_SOURCE <> 'VTL_LOGIN'"},
        {"the owner of the parts",
         "BEFORE UPDATE OF OWNER ON ELEMENT WHEN NEW.OWNER IS NOT OLD.OWNER"},
        {"the import's own log rows",
         "BEFORE INSERT ON VTL_LOG WHEN NEW.LOG_SOURCE = 'VTL_IMPORT'"},
        {"the staged status of the new parts with their type's defaults",
         "BEFORE UPDATE ON ELEMENT WHEN OLD.OWNER IS NULL AND NEW.OWNER IS NOT NULL"},
        // The log row is written but its step is not: the row goes with it, never by a delete
        // (one the database refuses too would leave it, and the finishing line write a second).
        {"the step of the import's log row, and every delete of a log row",
         "BEFORE UPDATE OF QEL_IMP_DONE ON QEL_EXP_8 WHEN (NEW.QEL_IMP_DONE & 8) <> 0 AND "
         "(COALESCE(OLD.QEL_IMP_DONE, 0) & 8) = 0",
         "BEFORE DELETE ON VTL_LOG"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("the database refuses ") + c.refused);
        Restore();
        for (const auto& [name, trigger] :
             {std::pair{"refuse", c.trigger}, std::pair{"refuse_also", c.alsoTrigger}})
            if (trigger != nullptr) {
                ASSERT_EQ(Rows(std::string("CREATE TRIGGER ") + name + " " + trigger +
                               " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"),
                          "");
            }
        EXPECT_NE(InChild(finish), 0);
        EXPECT_NE(Now().Text(), whole.Text());
        ASSERT_EQ(Rows("DROP TRIGGER refuse"), "");
        ASSERT_EQ(Rows("DROP TRIGGER IF EXISTS refuse_also"), "");
        EXPECT_EQ(InChild(finish), 0);
        const Outcome finished = Now();
        for (const std::string& difference : Differences(whole, finished))
            EXPECT_EQ(difference, "Moved.txt run again") << finished.Text();
    }
}

// Two finishing lines at once: while one session imports from the staging tables (it stops at its
// first entry command), the element import of the other is refused with its reason, and each
// step runs once.
TEST_P(ImportResumed, TwoFinishingLinesAtOnceRunEachStepOnce) {
    testsupport::CopyShippedTextsHere();
    Stage();
    const auto finish = [&](CVANTRELUser& session, ChildProcess&) {
        return ImportMasters(session);
    };
    ASSERT_EQ(InChild(finish), 0);
    const std::string whole = Now().Text();
    Restore();
    const std::unique_ptr<ChildProcess> first =
        Start([&](CVANTRELUser& session, ChildProcess& self) {
            return ImportMasters(session, {"Entered", 1, [&self] {
                                               self.Send("entered");
                                               self.Receive();
                                           }});
        });
    ASSERT_EQ(first->Receive(), "entered");
    std::remove("errlog.err");
    EXPECT_NE(InChild(finish), 0);
    EXPECT_NE(testsupport::ReadFile("errlog.err")
                  .find("Import failed: The elements of the staging table are being imported in "
                        "another session: " +
                        m_elements),
              std::string::npos)
        << testsupport::ReadFile("errlog.err");
    first->Send("go on");
    EXPECT_EQ(first->Wait(), 0);
    EXPECT_EQ(Now().Text(), whole);
    EXPECT_EQ(InChild(finish), 0);
    EXPECT_EQ(Now().Text(), whole);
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
