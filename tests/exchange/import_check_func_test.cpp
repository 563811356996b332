// "___ImportCheck" on each personality: the database's comparison of staged elements and links
// in package and record mode, the arguments it reads, and the names it refuses.
#include "import_fixture.h"

#include "base/kernel_rights.h"
#include "script/vtl_db_wd.h"
#include "staged_row.h"
#include "support/dbq_writer.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

class ImportCheck : public importtest::ImportOnDatabase, public testing::WithParamInterface<bool> {
protected:
    ImportCheck() : ImportOnDatabase(GetParam()) {}
    void SetUp() override {
        ImportOnDatabase::SetUp();
        m_context.setCU(m_session.p);
        MakeElementsTable("QEL_EXP_1_0");
        MakeLinksTable("QEL_XEXP_1_0");
        StoreElement(10, "D.DOC", "Same");
        StoreElement(11, "D.DOC", "Old");
        StoreElement(12, "OTHER.TYPE", "Other");
        StageElement("QEL_EXP_1_0", 10, "D.DOC", "Same");     // unchanged: 6
        StageElement("QEL_EXP_1_0", 11, "D.DOC", "New name"); // changed: 2
        StageElement("QEL_EXP_1_0", 12, "D.DOC", "Other");    // another type: 1
        StageElement("QEL_EXP_1_0", 13, "D.DOC", "New");      // new: 0
        StoreLink(20, 10, 11, "R1");
        StoreLink(22, 10, 12, "R1");
        StageLink("QEL_XEXP_1_0", 20, 10, 11, "R1"); // the same link
        StageLink("QEL_XEXP_1_0", 21, 10, 13, "R1"); // new
        StageLink("QEL_XEXP_1_0", 22, 11, 12, "R1"); // the key links other ends
        StageLink("QEL_XEXP_1_0", 23, 12, 12, "R1"); // a new link of the conflict 12: 1
    }
    std::string Elements() {
        return Rows("SELECT QELKEY, QEL_IMP_STATUS, QEL_IMP_CHANGED, QEL_MARK_FLAG FROM "
                    "QEL_EXP_1_0 ORDER BY QELKEY");
    }
    std::string Links() {
        return Rows("SELECT QELKEY, QEL_IMP_STATUS FROM QEL_XEXP_1_0 ORDER BY QELKEY");
    }

    VTL_DB_WD m_context;
};

TEST_P(ImportCheck, PackageModeComparesEveryStagedRow) {
    Map("IMP", {{"ALLELEMENTS_Table", "QEL_EXP_1_0"}, {"ALLXREFS_Table", "QEL_XEXP_1_0"}});
    // No ImportCheckGlobal is configured: the rows flagged 1 and 2 reach an unknown function.
    Call(&m_context, "___ImportCheck", "IMP -silent");
    EXPECT_EQ(Elements(), "10,6,1,0;11,2,1,0;12,1,1,0;13,0,1,0");
    EXPECT_EQ(Rows("SELECT QEL_CONFLICT_DESC FROM QEL_EXP_1_0 WHERE QELKEY = 12"),
              "QELKEY 12 is another record here: ID-12 of the type OTHER.TYPE, not ID-12 of the "
              "type D.DOC");
    EXPECT_EQ(Links(), "20,6;21,0;22,1;23,1");
    EXPECT_EQ(Rows("SELECT QEL_CONFLICT_DESC FROM QEL_XEXP_1_0 WHERE QELKEY = 23"),
              "QELKEY 23 links an element whose key is another record here");
}

// Where both sides hold an identifier column, an empty identifier on either side identifies
// nothing: two records of one key without one are a conflict, told as such; only the same type
// and the same identifier (blanks at its end and case aside) are one record.
TEST_P(ImportCheck, AnEmptyIdentifierOnEitherSideIdentifiesNothing) {
    Run("CREATE TABLE QEL_EXP_2_0 (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "varchar(80), NAME varchar(80), IDENT varchar(40), " +
        StagingColumns() + ")");
    struct Case {
        int key;
        const char* here; // null: NULL
        const char* staged;
        const char* status;
    } const kCases[] = {
        {30, "", "", "1"},     {31, nullptr, nullptr, "1"}, {32, "", "P-1", "1"},
        {33, "P-2", " ", "1"}, {34, "P-3", "p-3 ", "2"},
    };
    const auto literal = [](const char* text) {
        return text != nullptr ? "'" + std::string(text) + "'" : std::string("NULL");
    };
    std::string want;
    for (const Case& c : kCases) {
        const std::string key = std::to_string(c.key);
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT) VALUES (" + key +
            ", 'D.DOC', 'Here', " + literal(c.here) + ")");
        Run("INSERT INTO QEL_EXP_2_0 (QELKEY, ENTITY_TYPE, NAME, IDENT, QEL_IMP_CHANGED, "
            "QEL_MARK_FLAG) VALUES (" +
            key + ", 'D.DOC', 'Staged', " + literal(c.staged) + ", 0, 1)");
        want += (want.empty() ? "" : ";") + key + "," + c.status;
    }
    Map("IMP", {{"ALLELEMENTS_Table", "QEL_EXP_2_0"}});
    Call(&m_context, "___ImportCheck", "IMP -silent");
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_IMP_STATUS FROM QEL_EXP_2_0 ORDER BY QELKEY"), want);
    EXPECT_EQ(Rows("SELECT QEL_CONFLICT_DESC FROM QEL_EXP_2_0 WHERE QELKEY = 32"),
              "QELKEY 32 is a record here; an empty identifier identifies nothing, so the staged "
              "record is not taken for it");
}

// A package whose element table has no identifier column (another configuration's, or one
// edited) has an empty identifier on every row: a record of its key here is a conflict, told as
// such, never "the same record" replaced by it.
TEST_P(ImportCheck, AStagedTableWithoutAnIdentifierColumnIdentifiesNothing) {
    Run("CREATE TABLE QEL_EXP_3_0 (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "varchar(80), NAME varchar(80), " +
        StagingColumns() + ")");
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT) VALUES (40, 'D.DOC', 'Here', "
        "'P-40')");
    for (const char* row : {"40, 'D.DOC', 'Staged', 0, 1", "41, 'D.DOC', 'New', 0, 1"})
        Run(std::string("INSERT INTO QEL_EXP_3_0 (QELKEY, ENTITY_TYPE, NAME, QEL_IMP_CHANGED, "
                        "QEL_MARK_FLAG) VALUES (") +
            row + ")");
    Map("IMP", {{"ALLELEMENTS_Table", "QEL_EXP_3_0"}});
    Call(&m_context, "___ImportCheck", "IMP -silent");
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_IMP_STATUS FROM QEL_EXP_3_0 ORDER BY QELKEY"), "40,1;41,0");
    EXPECT_EQ(Rows("SELECT QEL_CONFLICT_DESC FROM QEL_EXP_3_0 WHERE QELKEY = 40"),
              "QELKEY 40 is a record here; the package has no identifier column IDENT in its "
              "element table, so the staged record is not taken for it");
}

// Two elements are linked once by a relationship: a new staged link of ends and relationship that
// a link here of another key has is a conflict, and the import brings no second link.
TEST_P(ImportCheck, ANewLinkOfElementsLinkedAlreadyIsAConflict) {
    StageLink("QEL_XEXP_1_0", 24, 10, 11, "R1"); // 20 links them here
    StageLink("QEL_XEXP_1_0", 25, 10, 11, "R2"); // another relationship: new
    StageLink("QEL_XEXP_1_0", 26, 11, 10, "R1"); // the other way: new
    Map("IMP", {{"ALLELEMENTS_Table", "QEL_EXP_1_0"}, {"ALLXREFS_Table", "QEL_XEXP_1_0"}});
    Call(&m_context, "___ImportCheck", "IMP -silent");
    EXPECT_EQ(Links(), "20,6;21,0;22,1;23,1;24,1;25,0;26,0");
    EXPECT_EQ(Rows("SELECT QEL_CONFLICT_DESC FROM QEL_XEXP_1_0 WHERE QELKEY = 24"),
              "QELKEY 24 links two elements that the link 20 links here with the same "
              "relationship");
}

TEST_P(ImportCheck, PackageModeWithoutALinkTableChecksTheElements) {
    Map("IMP", {{"ALLELEMENTS_Table", "QEL_EXP_1_0"}});
    Call(&m_context, "___ImportCheck", "IMP");
    EXPECT_EQ(Elements(), "10,6,1,0;11,2,1,0;12,1,1,0;13,0,1,0");
    EXPECT_EQ(Links(), "20,-;21,-;22,-;23,-");
}

TEST_P(ImportCheck, RecordModeChecksTheContextsRow) {
    // As in an import: the package check first, which leaves every row taking part; its
    // statuses are then forgotten, so that the record check's own show.
    Map("IMP", {{"ALLELEMENTS_Table", "QEL_EXP_1_0"}, {"ALLXREFS_Table", "QEL_XEXP_1_0"}});
    Call(&m_context, "___ImportCheck", "IMP -silent");
    Run("UPDATE QEL_EXP_1_0 SET QEL_IMP_STATUS = NULL");
    Run("UPDATE QEL_XEXP_1_0 SET QEL_IMP_STATUS = NULL");
    VTL_DB_WD context;
    importtest::OnStagedRow(*m_session, "QEL_EXP_1_0", 11, context);
    if (HasFatalFailure())
        return;
    Call(&context, "___ImportCheck", "-silent");
    EXPECT_EQ(Elements(), "10,-,0,0;11,2,1,0;12,-,0,0;13,-,0,0");
    // Mode 1: only the links of elements taking part.
    EXPECT_EQ(Links(), "20,6;21,-;22,1;23,-");
}

// The check's flag changes are the import's own work: they write no event log rows, and a link
// staging table that was never loaded is not opened, so the error log gains no line of it. A
// field change of a stored element still writes its row.
TEST_P(ImportCheck, RecordModeLogsNothingOfItsOwn) {
    MakeElementsTable("QEL_EXP_2_0"); // no QEL_XEXP_2_0 was loaded
    StageElement("QEL_EXP_2_0", 11, "D.DOC", "New name");
    const std::string before = Rows("SELECT COUNT(*) FROM VTL_LOG");
    struct Case {
        const char* table;
    } const kCases[] = {{"QEL_EXP_1_0"}, {"QEL_EXP_2_0"}};
    for (const Case& c : kCases) {
        VTL_DB_WD context;
        importtest::OnStagedRow(*m_session, c.table, 11, context);
        if (HasFatalFailure())
            return;
        std::remove("errlog.err");
        EXPECT_EQ(Call(&context, "___ImportCheck", "-silent"), 0) << c.table;
        EXPECT_EQ(Rows("SELECT QEL_IMP_CHANGED, QEL_IMP_STATUS FROM " + std::string(c.table) +
                       " WHERE QELKEY = 11"),
                  "1,2")
            << c.table;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM VTL_LOG"), before) << c.table;
        // The demo's ImportCheckGlobal writes its script line (99999); nothing else is logged.
        std::istringstream log(testsupport::ReadFile("errlog.err"));
        for (std::string line; std::getline(log, line);)
            EXPECT_TRUE(line.find(":(99999)") != std::string::npos ||
                        line.find(":(-----)") != std::string::npos)
                << c.table << ": " << line;
    }
    VTL_DB_WD stored;
    importtest::OnStagedRow(*m_session, "ELEMENT", 11, stored);
    if (HasFatalFailure())
        return;
    const KernelRights kernel(m_session->GetKernelRightsCounter());
    EXPECT_EQ(Call(&stored, "___ChangeField", "NAME=Renamed"), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM VTL_LOG"), std::to_string(std::stol(before) + 1));
}

// Staged rows carry no OWNER or RIGHTS, and the demo's part type gives the demo user no right to
// write them: a veto of the staging folders' PreDbImportCheck still takes every row out.
TEST_P(ImportCheck, AVetoTakesOutARowTheUserMayNotWrite) {
    testsupport::DbqWriter veto;
    veto.Header().Function("PreDbImportCheck", "P_Veto", "");
    veto.Procedure("P_Veto").Return("-11").EndList();
    veto.End();
    const std::string file = (std::filesystem::current_path() / "veto.dbq").string();
    veto.Save(file);
    ASSERT_TRUE(testsupport::Unrecorded(*m_session, [&file](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv",
                                                   "Folders/Folder_Import/Modules/Procedures",
                                                   {{"Type", "DBQ"}, {"ModuleName", file}});
    }));
    delete m_session->GetObjectModel();
    new CObjectModel(m_session.p); // registers itself with the session, which owns it
    StageElement("QEL_EXP_1_0", 14, "DEMO.PART", "Vetoed");
    Map("IMP", {{"ALLELEMENTS_Table", "QEL_EXP_1_0"}});
    std::remove("errlog.err");
    EXPECT_NE(Call(&m_context, "___ImportCheck", "IMP -silent"), 0);
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_IMP_CHANGED FROM QEL_EXP_1_0 ORDER BY QELKEY"),
              "10,0;11,0;12,0;13,0;14,0");
    EXPECT_EQ(testsupport::LogMessages(3271).size(), 0u);
}

TEST_P(ImportCheck, RefusedArgumentsAndNames) {
    Map("IMP", {{"ALLELEMENTS_Table", "QEL_EXP_1_0"}});
    Map("SYS", {{"ALLELEMENTS_Table", "ELEMENT"}});
    struct Case {
        VTL_DB_WD* context;
        const char* argument;
        int want;
    } const cases[] = {
        {nullptr, "IMP", -1},
        {&m_context, "-silent", 2},     // record mode without a record
        {&m_context, "", 2},            // the same, not silent
        {&m_context, "-silent IMP", 2}, // "-silent" is taken for the map's name
        {&m_context, "NOMAP", 2},
        {&m_context, "SYS", 2}, // a table of the system is no staging table
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.context, "___ImportCheck", c.argument), c.want) << c.argument;
    EXPECT_EQ(Elements(), "10,-,0,1;11,-,0,1;12,-,0,1;13,-,0,1");
    // The procedures themselves take staging tables only.
    EXPECT_EQ(m_session->ExecuteSQLCommand(nullptr, "qel_check_import('ELEMENT',1)"), -1);
    EXPECT_EQ(m_session->ExecuteSQLCommand(nullptr, "qel_check_import('QEL_EXP_9',1)"), -1);
    EXPECT_EQ(m_session->ExecuteSQLCommand(nullptr, "qel_check_import('QEL_EXP_1_0',1)"), 0);
}

INSTANTIATE_TEST_SUITE_P(Personalities, ImportCheck, testing::Bool(), importtest::PersonalityName);

} // namespace
