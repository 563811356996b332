// An element import cut short, on each personality: "___ImportElement -struct" of a staged master
// element ends its process at each of its commits in turn, as a kill would; whatever it left, the
// element with its structure, its link and its history is there wholly or not at all, and running
// the import of the master elements again over the same staging tables finishes it, every element,
// link and history row there once, with the owner and rights of new elements. The sessions run in
// child processes; the test's own process reads the database file directly, between them.
#include "import_package_files.h"
#include "interfaces/named_maps.h"
#include "platform/os/own_module.h"
#include "session/login_on_database.h"
#include "staged_row.h"
#include "support/child_process.h"
#include "support/fault_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>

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
    // Removes what the import brought, for the next round.
    void Forget() const {
        for (const char* statement : {"DELETE FROM ELEMENT WHERE QELKEY IN (311, 312)",
                                      "DELETE FROM XREF_ELEMENT WHERE QELKEY = 411",
                                      "DELETE FROM HISTORY_PART WHERE IDENT IN ('P-11', 'P-12')"})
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
    ASSERT_EQ(Imported(), "311,312 | 411 | 511");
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
        EXPECT_TRUE(left == "- | - | -" || left == "311,312 | 411 | 511") << left;

        EXPECT_EQ(InChild(finish), 0);
        EXPECT_EQ(Imported(), "311,312 | 411 | 511,512");
        EXPECT_EQ(Rows("SELECT CAST(QELKEY AS INTEGER), OWNER, RIGHTS, STATUSKEY FROM ELEMENT "
                       "WHERE QELKEY IN (311, 312) ORDER BY QELKEY"),
                  "311,demo,7,00001;312,demo,7,00001");
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, ImportInterrupted, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
