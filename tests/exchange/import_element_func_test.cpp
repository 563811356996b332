// "___ImportElement" on each personality: a staged element with its structure, links and history
// copied into the database, or nothing of them when a copy fails; a link whose other end is
// missing left out; an element imported whatever rights it gives the user; master elements with
// their structure into a database that does not hold them, with the owner and rights of new
// elements; a staged row naming a table that is no element table left out; the status moves along
// the transitions flagged Import and the import's log rows; staging tables made before the steps
// were kept; a failed read of the steps a failed import; a structure of more than a thousand
// parts in lists of at most a thousand; a structure that arrived not walked again.
#include "functions/framework/framework_support.h"
#include "import_fixture.h"
#include "import_package_files.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "staged_row.h"
#include "support/log_lines.h"
#include "support/refusing_trigger.h"
#include "support/shipped_texts_here.h"
#include "support/sql_statement_watch.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"
#include "support/unsynced_commits.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using importtest::ElementRow;
using importtest::HistoryRow;
using importtest::LinkRow;

class ImportElement : public importtest::ImportOnDatabase,
                      public testing::WithParamInterface<bool> {
protected:
    ImportElement() : ImportOnDatabase(GetParam()) {}
    void SetUp() override {
        // The shipped wording of the import's messages.
        testsupport::CopyShippedTextsHere();
        ImportOnDatabase::SetUp();
        PutModuleFolder();
    }
    // Three parts in a chain 301 - 302 - 303, the history of two of them, staged and checked.
    void Stage(const std::string& extraElement = "") {
        std::vector<std::string> elements = {ElementRow(301, "DEMO.PART", "Top", "P-1"),
                                             ElementRow(302, "DEMO.PART", "Mid", "P-2"),
                                             ElementRow(303, "DEMO.PART", "Low", "O'Brien")};
        if (!extraElement.empty())
            elements.push_back(extraElement);
        Map("IMP", {{"ImportPackageFile",
                     importtest::WritePackage(
                         "pkg", {"QEL_EXP_3", importtest::kElementColumns, elements},
                         {"QEL_XEXP_3",
                          importtest::kLinkColumns,
                          {LinkRow(401, 301, 302, "DEMO.PART.STRUCT"),
                           LinkRow(402, 302, 303, "DEMO.PART.STRUCT")}},
                         {"QEL_HEXP_3",
                          importtest::kHistoryColumns,
                          {HistoryRow(501, "P-1", "A"), HistoryRow(502, "P-2", "A"),
                           HistoryRow(503, "P-2", "B"), HistoryRow(504, "O'Brien", "A")}})}});
        ASSERT_EQ(Call(&m_context, "___ImportExecute", "IMP -silent"), 0);
    }
    // Two parts exported as master elements (an export carries no OWNER or RIGHTS), the second
    // linked above the first, each with a history row, staged and checked in QEL_EXP_4.
    void StageMasters() {
        const auto exported = [](int key, const std::string& name, const std::string& ident) {
            return "<QELKEY>" + std::to_string(key) +
                   "</QELKEY><ENTITY_TYPE>DEMO.PART</ENTITY_TYPE><NAME>" + name + "</NAME><IDENT>" +
                   ident +
                   "</IDENT><STATUSKEY>00001</STATUSKEY><QEL_MASTER_ELEMENT>1</QEL_MASTER_ELEMENT>"
                   "<QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES>";
        };
        Map("IMP", {{"ImportPackageFile",
                     importtest::WritePackage(
                         "pkg",
                         {"QEL_EXP_4",
                          importtest::kElementColumns,
                          {exported(311, "Part 1", "P-11"), exported(312, "Part 2", "P-12")}},
                         {"QEL_XEXP_4",
                          importtest::kLinkColumns,
                          {LinkRow(411, 312, 311, "DEMO.XREF.PART")}},
                         {"QEL_HEXP_4",
                          importtest::kHistoryColumns,
                          {HistoryRow(511, "P-11", "A"), HistoryRow(512, "P-12", "A")}})}});
        ASSERT_EQ(Call(&m_context, "___ImportExecute", "IMP -silent"), 0);
    }
    // The README's line that imports (or finishes importing) every master element of QEL_EXP_4
    // with its structure.
    int ImportMasters() {
        return Call(&m_context, "___ForAllRela",
                    "db=QEL_EXP_4 \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent");
    }
    // What arrived of StageMasters' package: parts, link and history.
    std::string Masters() {
        return Rows("SELECT QELKEY, NAME FROM ELEMENT WHERE QELKEY IN (311, 312) ORDER BY "
                    "QELKEY") +
               " " + Links() + " " + History();
    }
    // The status lines the client was shown.
    std::vector<std::string> StatusLines() {
        std::vector<std::string> lines;
        for (const auto& call : m_client->CallsOf("SetStatusBar"))
            lines.push_back(call.args[0]);
        return lines;
    }
    // The import of the key's structure fails, telling why on the status line (the title and the
    // start of the reason given, then its detail) and in the error log, and nothing more of it
    // arrives than the parts there before.
    void ExpectFailedImport(int key, const std::string& before,
                            const std::string& failed = "Import failed: The import cannot read or "
                                                        "keep its progress in its staging "
                                                        "tables: ") {
        OnRow(key);
        m_client->ClearCalls();
        std::remove("errlog.err");
        EXPECT_EQ(Import("-struct -silent"), -1);
        EXPECT_EQ(Parts(), before);
        const std::vector<std::string> lines = StatusLines();
        ASSERT_FALSE(lines.empty()) << testsupport::ReadFile("errlog.err");
        EXPECT_EQ(lines.back().rfind(failed, 0), 0u) << lines.back();
        EXPECT_GT(lines.back().size(), failed.size()) << lines.back();
        const std::string log = testsupport::ReadFile("errlog.err");
        EXPECT_NE(log.find(lines.back()), std::string::npos) << log;
    }
    // Runs the statement on the database file itself, past the personality and the column types.
    void RunRaw(const char* statement) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(m_made.database_file.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
        sqlite3_close(raw);
    }
    // A context on the staged row of the key.
    void OnRow(int key) {
        m_row = std::make_unique<VTL_DB_WD>();
        importtest::OnStagedRow(*m_session, "QEL_EXP_3", key, *m_row);
    }
    int Import(const char* argument) { return Call(m_row.get(), "___ImportElement", argument); }
    std::string Parts() {
        return Rows("SELECT QELKEY, NAME, IDENT FROM ELEMENT WHERE QELKEY > 300 AND QELKEY < 400 "
                    "ORDER BY QELKEY");
    }
    std::string Links() {
        return Rows("SELECT QELKEY, PARENT_QELKEY, CHILD_QELKEY FROM XREF_ELEMENT WHERE QELKEY "
                    "> 400 AND QELKEY < 500 ORDER BY QELKEY");
    }
    std::string History() {
        return Rows(
            "SELECT QELKEY, IDENT, REVISION FROM HISTORY_PART WHERE QELKEY > 500 ORDER BY QELKEY");
    }

    VTL_DB_WD m_context;
    std::unique_ptr<VTL_DB_WD> m_row;
};

TEST_P(ImportElement, TheStructureComesWithItsLinksAndTheElementsHistory) {
    m_context.setCU(m_session.p);
    Stage();
    OnRow(302);
    EXPECT_EQ(Import("-struct -silent"), 0);
    EXPECT_EQ(Parts(), "301,Top,P-1;302,Mid,P-2;303,Low,O'Brien");
    // The demo's ImportElement ran for each imported row, noting it in imported.txt.
    const std::string log = testsupport::ReadFile("imported.txt");
    for (const char* line : {"imported 301", "imported 302", "imported 303"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(Links(), "401,301,302;402,302,303");
    // The history of each element whose identifier holds no quote.
    EXPECT_EQ(History(), "501,P-1,A;502,P-2,A;503,P-2,B");
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_MARK_FLAG FROM QEL_EXP_3 ORDER BY QELKEY"),
              "301,1;302,1;303,1");

    // Again, after a change in the database: what arrived is not imported again, for the
    // element and for each element of its structure.
    Run("UPDATE ELEMENT SET NAME = 'Changed' WHERE QELKEY = 302");
    for (const int key : {302, 303}) {
        OnRow(key);
        EXPECT_EQ(Import("-struct -silent"), 0) << key;
    }
    EXPECT_EQ(Parts(), "301,Top,P-1;302,Changed,P-2;303,Low,O'Brien");
    EXPECT_EQ(testsupport::ReadFile("imported.txt"), log);
}

// A structure of three levels, staged as the export of its root collects it: R with A and B, A
// with A1 and A2, B with B1, and a link from B1 back to R; two history rows each. With
// "-struct", any of its elements brings the whole structure, every link and every history row,
// however the links loop; without, the element alone with its history.
TEST_P(ImportElement, TheWholeStructureAtEveryLevelWithTheHistoryOfEachElement) {
    m_context.setCU(m_session.p);
    const char* names[] = {"R", "A", "B", "A1", "A2", "B1"};
    std::vector<std::string> elements;
    std::vector<std::string> history;
    for (int i = 0; i < 6; ++i) {
        elements.push_back(ElementRow(321 + i, "DEMO.PART", names[i], names[i]));
        history.push_back(HistoryRow(521 + 2 * i, names[i], "A"));
        history.push_back(HistoryRow(522 + 2 * i, names[i], "B"));
    }
    Map("IMP",
        {{"ImportPackageFile",
          importtest::WritePackage("tree", {"QEL_EXP_5", importtest::kElementColumns, elements},
                                   {"QEL_XEXP_5",
                                    importtest::kLinkColumns,
                                    {LinkRow(421, 321, 322, "DEMO.PART.STRUCT"),
                                     LinkRow(422, 321, 323, "DEMO.PART.STRUCT"),
                                     LinkRow(423, 322, 324, "DEMO.PART.STRUCT"),
                                     LinkRow(424, 322, 325, "DEMO.PART.STRUCT"),
                                     LinkRow(425, 323, 326, "DEMO.PART.STRUCT"),
                                     LinkRow(426, 326, 321, "DEMO.PART.STRUCT")}},
                                   {"QEL_HEXP_5", importtest::kHistoryColumns, history})}});
    ASSERT_EQ(Call(&m_context, "___ImportExecute", "IMP -silent"), 0);
    const std::string all = "321;322;323;324;325;326";
    struct Case {
        int key;
        const char* argument;
        std::string parts, links, history;
    } const kCases[] = {
        {321, "-struct -silent", all, "421;422;423;424;425;426",
         "521;522;523;524;525;526;527;528;529;530;531;532"},
        {325, "-silent -struct", all, "421;422;423;424;425;426",
         "521;522;523;524;525;526;527;528;529;530;531;532"},
        {321, "-silent", "321", "", "521;522"},
    };
    const auto keys = [this](const std::string& query) {
        return Rows("SELECT CAST(QELKEY AS INTEGER) FROM " + query + " ORDER BY QELKEY");
    };
    for (const Case& c : kCases) {
        // What the case before brought, forgotten.
        if (&c != kCases)
            for (const char* forget : {"DELETE FROM ELEMENT WHERE QELKEY BETWEEN 321 AND 326",
                                       "DELETE FROM XREF_ELEMENT WHERE QELKEY BETWEEN 421 AND 426",
                                       "DELETE FROM HISTORY_PART WHERE QELKEY BETWEEN 521 AND 532",
                                       "UPDATE QEL_EXP_5 SET QEL_IMP_DONE = 0"})
                Run(forget);
        m_row = std::make_unique<VTL_DB_WD>();
        importtest::OnStagedRow(*m_session, "QEL_EXP_5", c.key, *m_row);
        EXPECT_EQ(Import(c.argument), 0) << c.key << " " << c.argument;
        EXPECT_EQ(keys("ELEMENT WHERE QELKEY BETWEEN 321 AND 326"), c.parts)
            << c.key << " " << c.argument;
        EXPECT_EQ(keys("XREF_ELEMENT WHERE QELKEY BETWEEN 421 AND 426"), c.links)
            << c.key << " " << c.argument;
        EXPECT_EQ(keys("HISTORY_PART WHERE QELKEY BETWEEN 521 AND 532"), c.history)
            << c.key << " " << c.argument;
    }
}

// Two installations that drew one key range: the key of a staged part is another part here (its
// own identifier), with a history row of its own under the key of a staged history row. The check
// tells it as a conflict with its description, and the import brings nothing over that part: not
// the part, not its history, not the links to it; the rest of the structure arrives and the
// import answers that it did not bring everything, saying why. A staged history row whose key is
// the history row of another part here is left out too.
TEST_P(ImportElement, AStagedElementWhoseKeyIsAnotherRecordHereBringsNothingOverIt) {
    m_context.setCU(m_session.p);
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT) VALUES (302, 'DEMO.PART', "
        "'F own part', 'F-OWN')");
    Run("INSERT INTO HISTORY_PART (QELKEY, IDENT, REVISION) VALUES (502, 'F-OWN', 'F')");
    Run("INSERT INTO HISTORY_PART (QELKEY, IDENT, REVISION) VALUES (501, 'F-OTHER', 'Z')");
    Stage();
    EXPECT_EQ(Rows("SELECT QEL_IMP_STATUS, QEL_CONFLICT_DESC FROM QEL_EXP_3 WHERE QELKEY = 302"),
              "1,QELKEY 302 is another record here: F-OWN of the type DEMO.PART, not P-2 of the "
              "type DEMO.PART");
    OnRow(302);
    m_client->ClearCalls();
    EXPECT_EQ(Import("-struct -silent"), -1);
    EXPECT_EQ(Parts(), "301,Top,P-1;302,F own part,F-OWN;303,Low,O'Brien");
    EXPECT_EQ(Links(), "");
    EXPECT_EQ(History(), "501,F-OTHER,Z;502,F-OWN,F");
    EXPECT_EQ(Rows("SELECT QEL_CONFLICT_DESC FROM QEL_HEXP_3 WHERE QELKEY = 501"),
              "not imported: QELKEY 501 is a history row of another element here");
    const std::vector<std::string> lines = StatusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("QELKEY 302 is another record here"), std::string::npos)
        << lines.back();
}

// A conflict inside the structure imported from its top: a child part whose key is another part
// here (and so the staged link to it), and a link whose key is another link here, are left out
// and nothing of the import touches the part here; the rest arrives, and the import answers -1
// with each conflict's description on the status line and in the error log.
TEST_P(ImportElement, AConflictInsideTheStructureFailsItsImportWithItsDescription) {
    m_context.setCU(m_session.p);
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT) VALUES (303, 'DEMO.PART', "
        "'F own part', 'F-OWN')");
    StoreLink(401, 7, 8, "DEMO.PART.STRUCT");
    Stage();
    OnRow(301);
    m_client->ClearCalls();
    std::remove("errlog.err");
    EXPECT_EQ(Import("-struct -silent"), -1);
    EXPECT_EQ(Parts(), "301,Top,P-1;302,Mid,P-2;303,F own part,F-OWN");
    // The part here that bears the conflict's key takes no step of the import: no status, no
    // owner, no call of ImportElement.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ELEMENT WHERE QELKEY = 303 AND STATUSKEY IS NULL AND "
                   "OWNER IS NULL"),
              "1");
    EXPECT_EQ(testsupport::ReadFile("imported.txt").find("imported 303"), std::string::npos);
    EXPECT_EQ(Links(), "401,7,8");
    const std::vector<std::string> lines = StatusLines();
    ASSERT_FALSE(lines.empty());
    const std::string log = testsupport::ReadFile("errlog.err");
    for (const char* told : {"QELKEY 303 is another record here",
                             "QELKEY 401 is a link of other elements or another relationship",
                             "QELKEY 402 links an element whose key is another record here"}) {
        EXPECT_NE(lines.back().find(told), std::string::npos) << told << "\n" << lines.back();
        EXPECT_NE(log.find(told), std::string::npos) << told << "\n" << log;
    }
}

// A staged history row whose key is a history row here of the same element but another revision
// (two installations of one key range, each with its own revision of a part both hold) is left
// out with its reason, which the import answers (-1) on the status line and in the error log; the
// staged row of the same element and revision arrives.
TEST_P(ImportElement, AStagedHistoryRowWhoseKeyIsAnotherRevisionHereIsLeftOut) {
    m_context.setCU(m_session.p);
    Run("INSERT INTO HISTORY_PART (QELKEY, IDENT, REVISION) VALUES (503, 'P-2', 'C')");
    Stage();
    OnRow(302);
    m_client->ClearCalls();
    std::remove("errlog.err");
    EXPECT_EQ(Import("-silent"), -1);
    EXPECT_EQ(History(), "502,P-2,A;503,P-2,C");
    const char* told = "QELKEY 503 is a history row of another revision here";
    EXPECT_EQ(Rows("SELECT QEL_CONFLICT_DESC FROM QEL_HEXP_3 WHERE QELKEY = 503"),
              std::string("not imported: ") + told);
    const std::vector<std::string> lines = StatusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::string("Import failed: not imported: ") + told);
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find(told), std::string::npos) << log;
}

// An element sent to another installation, changed there and sent back is the same record
// changed: same key, type and identifier. It arrives changed.
TEST_P(ImportElement, AnElementChangedInAnotherInstallationArrivesChanged) {
    m_context.setCU(m_session.p);
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT) VALUES (302, 'DEMO.PART', "
        "'Mid before the change', 'P-2')");
    Stage();
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_IMP_STATUS FROM QEL_EXP_3 ORDER BY QELKEY"),
              "301,0;302,2;303,0");
    OnRow(302);
    EXPECT_EQ(Import("-struct -silent"), 0);
    EXPECT_EQ(Parts(), "301,Top,P-1;302,Mid,P-2;303,Low,O'Brien");
    EXPECT_EQ(Links(), "401,301,302;402,302,303");
}

// The elements, links and history of one import are one transaction: a history copy that fails
// (here: its staging table lost a column the copy needs) undoes the elements and the links too.
TEST_P(ImportElement, AFailingHistoryCopyUndoesTheElementsAndLinks) {
    m_context.setCU(m_session.p);
    Stage();
    Run("ALTER TABLE QEL_HEXP_3 DROP COLUMN QEL_CONFLICT_DESC");
    OnRow(302);
    std::remove("errlog.err");
    EXPECT_EQ(Import("-struct -silent"), -1);
    EXPECT_EQ(Parts(), "");
    EXPECT_EQ(Links(), "");
    EXPECT_EQ(History(), "");
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("is undone"), std::string::npos);
}

// A value longer than its column of ELEMENT, in a column the schema added as in one it was made
// with, refuses the element with the server's reason and nothing of its structure arrives. Such a
// value written directly is refused too: in the columns the schema and the demo added to ELEMENT,
// in the staging table typed by the package's schema and in a column added to it.
TEST_P(ImportElement, AValueTooLongForAnAddedColumnRefusesTheElement) {
    m_context.setCU(m_session.p);
    Stage();
    const std::string reason =
        GetParam() ? "ORA-12899" : "String or binary data would be truncated";
    const std::string value(300, 'd');
    Run("ALTER TABLE QEL_EXP_3 ADD SHORT_DESC varchar(300)");
    Run("UPDATE QEL_EXP_3 SET SHORT_DESC = '" + value + "' WHERE QELKEY = 302");
    OnRow(302);
    std::remove("errlog.err");
    EXPECT_EQ(Import("-struct -silent"), -1);
    EXPECT_EQ(Parts(), "");
    EXPECT_EQ(Links(), "");
    EXPECT_EQ(History(), "");
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    EXPECT_NE(log.find("is undone"), std::string::npos) << log;
    for (const char* target : {"ELEMENT SET SHORT_DESC", "ELEMENT SET IDENT", "QEL_EXP_3 SET NAME",
                               "QEL_EXP_3 SET SHORT_DESC"}) {
        SCOPED_TRACE(target);
        try {
            Run(std::string("UPDATE ") + target + " = '" + value + "x'");
            ADD_FAILURE() << "written";
        } catch (const _com_error& error) {
            const std::string told = error.Description().ToAnsi();
            EXPECT_NE(told.find(reason), std::string::npos) << told;
        }
    }
}

TEST_P(ImportElement, ALinkToAMissingElementIsLeftOut) {
    m_context.setCU(m_session.p);
    Stage();
    OnRow(301);
    Import("");
    EXPECT_EQ(Parts(), "301,Top,P-1");
    EXPECT_EQ(Links(), "");
    EXPECT_EQ(History(), "501,P-1,A");
    // An identifier with a quote takes no history.
    OnRow(303);
    Import("-silent");
    EXPECT_EQ(History(), "501,P-1,A");
}

// The right to import is the right to call the function: an element is imported whatever rights
// the database's row gives the user.
TEST_P(ImportElement, AnElementIsImportedWhateverRightsItGivesTheUser) {
    m_context.setCU(m_session.p);
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT, OWNER, RIGHTS) VALUES (302, "
        "'DEMO.PART', 'Theirs', 'P-2', 'anna', 1)");
    Stage();
    OnRow(302);
    std::remove("errlog.err");
    EXPECT_EQ(Import("-struct -silent"), 0);
    EXPECT_EQ(Parts(), "301,Top,P-1;302,Mid,P-2;303,Low,O'Brien");
    EXPECT_EQ(Links(), "401,301,302;402,302,303");
    EXPECT_EQ(History(), "501,P-1,A;502,P-2,A;503,P-2,B");
    EXPECT_EQ(testsupport::LogMessages(7502).size(), 0u);
}

// The round trip of the README: two parts linked and exported as master elements (an export
// carries no OWNER or RIGHTS), imported with their structure, each master element in turn, into
// a database that does not hold them.
TEST_P(ImportElement, MasterElementsWithTheirStructureIntoADatabaseWithoutThem) {
    m_context.setCU(m_session.p);
    StageMasters();
    ASSERT_EQ(Parts(), "");
    std::remove("errlog.err");
    EXPECT_EQ(ImportMasters(), 0);
    EXPECT_EQ(Parts(), "311,Part 1,P-11;312,Part 2,P-12");
    EXPECT_EQ(Links(), "411,312,311");
    EXPECT_EQ(History(), "511,P-11,A;512,P-12,A");
    EXPECT_EQ(testsupport::LogMessages(7502).size(), 0u);
    // The owner and rights of a new element of the type for the importing user, with what the
    // staged status gives on entering it.
    EXPECT_EQ(Rows("SELECT QELKEY, OWNER, RIGHTS, STATUSKEY FROM ELEMENT WHERE QELKEY IN (311, "
                   "312) ORDER BY QELKEY"),
              "311,demo,7,00001;312,demo,7,00001");
}

// An import of master elements the installation's key range cannot hold whole (a bound on the
// key table a few keys ahead stands for the range's end) is refused before it copies anything,
// with the database's reason; once the keys are there, it brings the parts with their owner and
// rights. Each import log row is written, and so each element draws keys of its own.
TEST_P(ImportElement, AnImportTheKeyRangeCannotHoldIsRefusedWhole) {
    m_context.setCU(m_session.p);
    m_session->GetLogEventFilter().SetEnabled("VTL_IMPORT", true);
    StageMasters();
    RunRaw("UPDATE QELKEY SET QELKEY = 90000000");
    for (const int left : {0, 3, 5}) {
        SCOPED_TRACE(std::to_string(left) + " keys left");
        ASSERT_EQ(testsupport::MakeRefusingTrigger(
                      m_made.database_file, "range_end",
                      "BEFORE UPDATE OF QELKEY ON QELKEY WHEN NEW.QELKEY > " +
                          std::to_string(90000000 + left)),
                  0);
        m_client->ClearCalls();
        EXPECT_EQ(ImportMasters(), -1);
        EXPECT_EQ(Masters(), "  "); // no part, link or history row
        const std::vector<std::string> lines = StatusLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("refused by the test"), std::string::npos) << lines.back();
        ASSERT_EQ(testsupport::DropRefusingTrigger(m_made.database_file, "range_end"), 0);
    }
    EXPECT_EQ(ImportMasters(), 0);
    EXPECT_EQ(Rows("SELECT QELKEY, OWNER, RIGHTS, STATUSKEY FROM ELEMENT WHERE QELKEY IN (311, "
                   "312) ORDER BY QELKEY"),
              "311,demo,7,00001;312,demo,7,00001");
}

// A copy the database refuses (a trigger on one of the parts) brings nothing of the structure and
// is told on the status line with the database's reason; the package's import again says that
// its elements are not imported yet, not that it was imported before. Once the database takes
// the copy, the line brings everything, and then the package was imported before.
TEST_P(ImportElement, ARefusedCopyIsToldOnTheStatusLine) {
    m_context.setCU(m_session.p);
    StageMasters();
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_part",
                                               "BEFORE INSERT ON ELEMENT WHEN NEW.QELKEY = 312"),
              0);
    m_client->ClearCalls();
    EXPECT_EQ(ImportMasters(), -1);
    EXPECT_EQ(Masters(), "  ");
    const std::vector<std::string> lines = StatusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("An element cannot be written"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("refused by the test"), std::string::npos) << lines.back();
    // The package again is not "imported before" while none of its elements is here.
    const auto again = [this] {
        m_client->ClearCalls();
        EXPECT_EQ(Call(&m_context, "___ImportExecute", "IMP -silent"), 2);
        const std::vector<std::string> told = StatusLines();
        return told.empty() ? std::string() : told.back();
    };
    std::string told = again();
    EXPECT_EQ(told.find("imported before"), std::string::npos) << told;
    EXPECT_NE(told.find("2 of its elements are not imported yet"), std::string::npos) << told;
    ASSERT_EQ(testsupport::DropRefusingTrigger(m_made.database_file, "refuse_part"), 0);
    EXPECT_EQ(ImportMasters(), 0);
    EXPECT_EQ(Masters(), "311,Part 1;312,Part 2 411,312,311 511,P-11,A;512,P-12,A");
    told = again();
    EXPECT_NE(told.find("imported before"), std::string::npos) << told;
}

// Staging tables made before the steps of each element's import were kept (an import cut short,
// then finished after an upgrade): the finishing line gives the elements staging table the
// column and imports the parts; a run of it again, and of the execution again as after a stop
// before its import folder record, find the column there.
TEST_P(ImportElement, StagingTablesWithoutTheStepsColumnGainItOnce) {
    m_context.setCU(m_session.p);
    StageMasters();
    Run("ALTER TABLE QEL_EXP_4 DROP COLUMN QEL_IMP_DONE");
    std::remove("errlog.err");
    EXPECT_EQ(ImportMasters(), 0);
    const std::string whole = "311,Part 1;312,Part 2 411,312,311 511,P-11,A;512,P-12,A";
    EXPECT_EQ(Masters(), whole);
    EXPECT_EQ(ImportMasters(), 0);
    EXPECT_EQ(Masters(), whole);
    Run("DELETE FROM ELEMENT WHERE ENTITY_TYPE = 'QEL.FOLDER.IMPORT'");
    Call(&m_context, "___ImportExecute", "IMP -silent");
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_EQ(log.find("QEL_IMP_DONE"), std::string::npos) << log;
    EXPECT_EQ(log.find("duplicate column"), std::string::npos) << log;
}

// A read of the steps done that fails fails the import, with the server's reason on the status
// line and in the error log, and nothing more of the structure arrives: here the link staging
// table lost a column that the walk through the structure reads, after the element itself was
// copied alone (its check, which reads the links too, is then not run again). Before, the walk
// stopped at the element and the import answered 0 without the rest of the structure.
TEST_P(ImportElement, AWalkThatCannotReadTheLinksFailsTheImportWithItsReason) {
    m_context.setCU(m_session.p);
    Stage();
    OnRow(302);
    ASSERT_EQ(Import("-silent"), 0);
    ASSERT_EQ(Parts(), "302,Mid,P-2");
    Run("DROP TABLE QEL_XEXP_3");
    Run("CREATE TABLE QEL_XEXP_3 (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, PARENT_QELKEY "
        "numeric(18,5), RELATIONSHIP_ID varchar(80))");
    ExpectFailedImport(302, "302,Mid,P-2");
}

// A staged row of the structure that cannot be read through the staging table's folder (here its
// RIGHTS hold bytes that no number reads from), after the element itself was copied alone, fails
// the import the same way. Before, the import answered 0 without that element.
TEST_P(ImportElement, StagedRowsThatCannotBeReadFailTheImport) {
    m_context.setCU(m_session.p);
    Stage();
    OnRow(302);
    ASSERT_EQ(Import("-silent"), 0);
    RunRaw("UPDATE QEL_EXP_3 SET RIGHTS = x'0102' WHERE QELKEY = 303");
    ExpectFailedImport(302, "302,Mid,P-2",
                       "Import failed: The staged rows of the elements to import cannot be read "
                       "from ");
}

// The same when a staged element's steps cannot be read as a number: before, the walk stopped
// there and the import answered 0 with part of the structure.
TEST_P(ImportElement, StepsThatCannotBeReadFailTheImportWithTheirReason) {
    m_context.setCU(m_session.p);
    Stage();
    RunRaw("UPDATE QEL_EXP_3 SET QEL_IMP_DONE = x'00' WHERE QELKEY = 303");
    ExpectFailedImport(302, "");
}

// A staged row naming a table that is no element table is a conflict: nothing of it arrives, the
// import answers -1 with the reason on the status line, and no later step takes it for imported
// (ImportElement, its log row, its steps done), so the finishing line still brings it once the
// package names its table; the other elements arrive.
TEST_P(ImportElement, ARowNamingAnotherTableIsAConflict) {
    m_context.setCU(m_session.p);
    m_session->GetLogEventFilter().SetEnabled("VTL_IMPORT", true);
    const char* kNamed[] = {"ELEMENT,VTL_USER", "NOSUCHTABLE", "JOBSERVER",
                            "ELEMENT; DROP TABLE HISTORY_PART"};
    Stage("<QELKEY>305</QELKEY><ENTITY_TYPE>DEMO.PART</ENTITY_TYPE><NAME>Odd</NAME><OWNER>demo</"
          "OWNER><RIGHTS>3</RIGHTS><QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES>");
    for (const char* named : kNamed) {
        SCOPED_TRACE(named);
        Run(std::string("UPDATE QEL_EXP_3 SET QEL_EXP_TABLES = '") + named +
            "', QEL_IMP_STATUS = 0, QEL_CONFLICT_DESC = NULL WHERE QELKEY = 305");
        OnRow(305);
        m_client->ClearCalls();
        EXPECT_EQ(Import("-silent"), -1);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM ELEMENT WHERE QELKEY = 305"), "0");
        const std::string reason =
            std::string("QEL_EXP_TABLES names ") +
            (std::string(named).starts_with("ELEMENT,") ? "VTL_USER" : named);
        EXPECT_EQ(Rows("SELECT QEL_CONFLICT_DESC FROM QEL_EXP_3 WHERE QELKEY = 305"),
                  "not imported: " + reason);
        const std::vector<std::string> lines = StatusLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(reason), std::string::npos) << lines.back();
        EXPECT_EQ(testsupport::ReadFile("imported.txt").find("imported 305"), std::string::npos);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_IMPORT'"), "0");
        EXPECT_EQ(Rows("SELECT coalesce(QEL_IMP_DONE, 0) FROM QEL_EXP_3 WHERE QELKEY = 305"), "0");
    }
    // The package corrected, the element arrives.
    Run("UPDATE QEL_EXP_3 SET QEL_EXP_TABLES = 'ELEMENT' WHERE QELKEY = 305");
    OnRow(305);
    EXPECT_EQ(Import("-silent"), 0);
    EXPECT_EQ(Rows("SELECT NAME FROM ELEMENT WHERE QELKEY = 305"), "Odd");
}

TEST_P(ImportElement, ANewElementEntersItsStagedStatusAsAnImport) {
    m_context.setCU(m_session.p);
    ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", "Status/00001",
                                                   {{"OnEnter", " Entered"}});
    }));
    frameworktest::ProbeFunc& entered =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "Entered", 0, 4);
    Stage(ElementRow(306, "DEMO.PART", "Staged", "P-6", "00001"));
    OnRow(306);
    EXPECT_EQ(Import("-silent"), 0);
    EXPECT_EQ(Rows("SELECT NAME, STATUSKEY FROM ELEMENT WHERE QELKEY = 306"), "Staged,00001");
    ASSERT_EQ(entered.seen.size(), 1u);
    EXPECT_EQ(entered.seen[0].argument, "__IMPORT__");
}

TEST_P(ImportElement, TransitionsFlaggedImportMoveTheStatusesAndEachImportIsLogged) {
    m_context.setCU(m_session.p);
    ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", "Status/00001/00003",
                                                   {{"Import", "TRUE"}, {"Command", " Moved"}});
    }));
    frameworktest::ProbeFunc& moved =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "Moved", 0, 0);
    std::vector<std::string> movedKeys;
    moved.body = [&](frameworktest::ProbeFunc&, VTL_DB_WD* context, const char*, const char*) {
        CComVariant key;
        context->getIRecordBuffer()->GetValue(CComVariant(u"QELKEY"), &key);
        movedKeys.push_back(SUCCEEDED(key.ChangeType(VT_I4)) ? std::to_string(key.lVal) : "-");
        return 0;
    };
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT, OWNER, RIGHTS, STATUSKEY) VALUES "
        "(302, 'DEMO.PART', 'Old', 'P-2', 'demo', 3, '00001')");
    Stage(ElementRow(306, "DEMO.PART", "Staged", "P-6", "00001"));
    m_session->GetLogEventFilter().SetEnabled("VTL_IMPORT", true);
    const std::string logged = "SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_IMPORT'";
    ASSERT_EQ(Rows(logged), "0");

    // An existing element moves along its transition before the copy overwrites it with the
    // staged row (which has no status).
    OnRow(302);
    EXPECT_EQ(Import("-silent"), 0);
    EXPECT_EQ(movedKeys, std::vector<std::string>{"302"});
    EXPECT_EQ(Rows("SELECT NAME, STATUSKEY FROM ELEMENT WHERE QELKEY = 302"), "Mid,-");
    EXPECT_EQ(Rows(logged), "1");

    // A new element enters its staged status, then moves along the transition; the event
    // disabled, no log row.
    m_session->GetLogEventFilter().SetEnabled("VTL_IMPORT", false);
    OnRow(306);
    EXPECT_EQ(Import("-silent"), 0);
    EXPECT_EQ(movedKeys, (std::vector<std::string>{"302", "306"}));
    EXPECT_EQ(Rows("SELECT NAME, STATUSKEY FROM ELEMENT WHERE QELKEY = 306"), "Staged,00003");
    EXPECT_EQ(Rows(logged), "1");
}

// After an import, exactly the staged elements it imported carry the mark, which the configured
// functions may read, until the next import or check clears it; an import that finds everything
// arrived imports nothing and leaves the marks as they are.
TEST_P(ImportElement, TheRowsOfTheLastImportStayMarkedUntilTheNextImportOrCheck) {
    m_context.setCU(m_session.p);
    Stage(ElementRow(304, "DEMO.PART", "Alone", "P-4"));
    struct Case {
        int key;
        const char* function;
        const char* argument;
        const char* marked;
    } const kCases[] = {
        {302, "___ImportElement", "-struct -silent", "301;302;303"},
        {301, "___ImportElement", "-struct -silent", "301;302;303"},
        {303, "___ImportElement", "-silent", "301;302;303"},
        {304, "___ImportElement", "-silent", "304"},
        {304, "___ImportElement", "-silent", "304"},
        {301, "___ImportCheck", "-silent", ""},
    };
    for (const Case& c : kCases) {
        OnRow(c.key);
        Call(m_row.get(), c.function, c.argument);
        EXPECT_EQ(Rows("SELECT CAST(QELKEY AS INTEGER) FROM QEL_EXP_3 WHERE QEL_MARK_FLAG = 1 "
                       "ORDER BY QELKEY"),
                  c.marked)
            << c.function << " " << c.argument << " on " << c.key;
    }
    EXPECT_EQ(Parts(), "301,Top,P-1;302,Mid,P-2;303,Low,O'Brien;304,Alone,P-4");
}

// Without a links file that can be loaded, the structure of a master element cannot be reached:
// the README's import line brings the master elements alone, with their history, and its line over
// the other staged elements brings those, without links; each element is imported once.
TEST_P(ImportElement, WithoutItsLinksTheMastersArriveAloneAndTheOtherElementsOnTheirLine) {
    m_context.setCU(m_session.p);
    const auto staged = [](int key, const char* name, bool master) {
        return ElementRow(key, "DEMO.PART", name, std::string("P-") + name) +
               "<QEL_MASTER_ELEMENT>" + (master ? "1" : "0") + "</QEL_MASTER_ELEMENT>";
    };
    const std::string ini = importtest::WritePackage(
        "pkg",
        {"QEL_EXP_6",
         importtest::kElementColumns,
         {staged(361, "Top", true), staged(362, "Mid", false), staged(363, "Low", false)}},
        {"QEL_XEXP_6",
         importtest::kLinkColumns,
         {LinkRow(461, 361, 362, "DEMO.PART.STRUCT"), LinkRow(462, 362, 363, "DEMO.PART.STRUCT")}},
        {"QEL_HEXP_6",
         importtest::kHistoryColumns,
         {HistoryRow(561, "P-Top", "A"), HistoryRow(562, "P-Mid", "A")}});
    fs::remove("pkg/QEL_XEXP_6_Data.xml");
    Map("IMP", {{"ImportPackageFile", ini}});
    ASSERT_EQ(Call(&m_context, "___ImportExecute", "IMP -silent"), 3);
    const auto keys = [this](const std::string& query) {
        return Rows("SELECT CAST(QELKEY AS INTEGER) FROM " + query + " ORDER BY QELKEY");
    };

    EXPECT_EQ(Call(&m_context, "___ForAllRela",
                   "db=QEL_EXP_6 \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent"),
              0);
    EXPECT_EQ(keys("ELEMENT WHERE QELKEY BETWEEN 361 AND 363"), "361");
    EXPECT_EQ(keys("HISTORY_PART WHERE QELKEY BETWEEN 561 AND 562"), "561");

    EXPECT_EQ(Call(&m_context, "___ForAllRela",
                   "db=QEL_EXP_6 \"QEL_MASTER_ELEMENT = 0\" ___ImportElement -silent"),
              0);
    EXPECT_EQ(keys("ELEMENT WHERE QELKEY BETWEEN 361 AND 363"), "361;362;363");
    EXPECT_EQ(keys("XREF_ELEMENT WHERE QELKEY BETWEEN 461 AND 462"), "");
    EXPECT_EQ(keys("HISTORY_PART WHERE QELKEY BETWEEN 561 AND 562"), "561;562");
    const std::string notes = testsupport::ReadFile("imported.txt");
    for (const char* line : {"imported 361", "imported 362", "imported 363"}) {
        const std::size_t at = notes.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << notes;
        EXPECT_EQ(notes.find(line, at + 1), std::string::npos) << line << "\n" << notes;
    }
}

TEST_P(ImportElement, RefusedCalls) {
    m_context.setCU(m_session.p);
    EXPECT_EQ(Call(nullptr, "___ImportElement", "-silent"), -1);
    // No record buffer.
    EXPECT_EQ(Call(&m_context, "___ImportElement", "-silent"), -1);
}

INSTANTIATE_TEST_SUITE_P(Personalities, ImportElement, testing::Bool(),
                         importtest::PersonalityName);

// The import with the statements that the session's connections run watched from the login on;
// their commits do not wait for the disk, as these tests commit a step of each of many elements.
class ImportWatchingStatements : public ImportElement {
protected:
    void SetUp() override {
        m_watch.emplace();
        ImportElement::SetUp();
    }
    void TearDown() override {
        ImportElement::TearDown();
        m_watch.reset();
    }
    // The statements watched that hold the text.
    std::vector<std::string> StatementsWith(const std::string& part) const {
        std::vector<std::string> found;
        for (const std::string& statement : m_watch->Statements())
            if (statement.find(part) != std::string::npos)
                found.push_back(statement);
        return found;
    }

    const testsupport::UnsyncedCommits m_unsynced;
    std::optional<testsupport::SqlStatementWatch> m_watch;
};

// A structure of 1,100 parts exported from its root, its only master element, ten parts below
// each: the README's line brings it whole, every link and history row with it, and no statement
// of the import holds a list of more than a thousand items, the most an Oracle server takes.
TEST_P(ImportWatchingStatements, AStructureOfMoreThanAThousandPartsArrivesWhole) {
    m_context.setCU(m_session.p);
    constexpr int kParts = 1100;
    std::vector<std::string> elements;
    std::vector<std::string> links;
    std::vector<std::string> history;
    for (int i = 1; i <= kParts; ++i) {
        const std::string ident = "P-" + std::to_string(i);
        elements.push_back(
            ElementRow(10000 + i, "DEMO.PART", "Part " + std::to_string(i), ident, "00001") +
            (i == 1 ? "<QEL_MASTER_ELEMENT>1</QEL_MASTER_ELEMENT>" : ""));
        history.push_back(HistoryRow(30000 + i, ident, "A"));
        if (i > 1)
            links.push_back(LinkRow(20000 + i, 10000 + (i + 8) / 10, 10000 + i, "DEMO.XREF.PART"));
    }
    Map("IMP",
        {{"ImportPackageFile",
          importtest::WritePackage("big", {"QEL_EXP_6", importtest::kElementColumns, elements},
                                   {"QEL_XEXP_6", importtest::kLinkColumns, links},
                                   {"QEL_HEXP_6", importtest::kHistoryColumns, history})}});
    ASSERT_EQ(Call(&m_context, "___ImportExecute", "IMP -silent"), 0);
    EXPECT_EQ(Call(&m_context, "___ForAllRela",
                   "db=QEL_EXP_6 \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent"),
              0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ELEMENT WHERE QELKEY BETWEEN 10001 AND 11100"), "1100");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM XREF_ELEMENT WHERE QELKEY BETWEEN 20002 AND 21100"),
              "1099");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM HISTORY_PART WHERE QELKEY BETWEEN 30001 AND 31100"),
              "1100");
    int most = 0;
    std::string statement;
    for (const std::string& text : m_watch->Statements())
        if (const int items = testsupport::LongestList(text); items > most) {
            most = items;
            statement = text.substr(0, 300);
        }
    EXPECT_LE(most, 1000) << statement;
    // The watch saw the import's lists.
    EXPECT_GT(most, 100) << statement;
}

// Once a structure has arrived wholly, its import from any of its master elements reads that
// element's own steps and nothing of the structure: the finishing line over a complete import
// of two master elements reads no link.
TEST_P(ImportWatchingStatements, AStructureThatArrivedIsNotWalkedAgain) {
    m_context.setCU(m_session.p);
    StageMasters();
    ASSERT_EQ(ImportMasters(), 0);
    const std::string whole = "311,Part 1;312,Part 2 411,312,311 511,P-11,A;512,P-12,A";
    ASSERT_EQ(Masters(), whole);
    m_watch->Clear();
    EXPECT_EQ(ImportMasters(), 0);
    EXPECT_EQ(Masters(), whole);
    const std::vector<std::string> walks = StatementsWith("FROM QEL_XEXP_4 WHERE");
    EXPECT_TRUE(walks.empty()) << walks.front();
    // The statements watched name the staging tables: the watch works.
    EXPECT_FALSE(StatementsWith("QEL_EXP_4").empty());
}

INSTANTIATE_TEST_SUITE_P(Personalities, ImportWatchingStatements, testing::Bool(),
                         importtest::PersonalityName);

} // namespace
