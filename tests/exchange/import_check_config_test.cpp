// "___ImportCheck" with the configured functions of "Folder_Import": a PreDbImportCheck answer
// below -10 takes the rows out and stops ImportCheckGlobal, -10 vetoes nothing; ImportCheckGlobal
// runs for the rows whose status has the bit 1 or 2 (package mode) or begins with 1 or 2 (record
// mode).
#include "interfaces/named_maps.h"
#include "staged_row.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "types/module_config_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kAsked = 99999;

class ImportCheckConfigured : public modconfig::ModuleConfigTest {
protected:
    // The folder type's module answers PreDbImportCheck with veto and ImportCheckGlobal with 0,
    // each ImportCheckGlobal call logged.
    void Configure(int veto) {
        AddType(modconfig::kFolders, "Folder_Import");
        AddStructure(modconfig::kFolderStructure, "Import", {{"1", "Folder_Import"}});
        AddModule(modconfig::kFolders, "Folder_Import", "Procedures", "DBQ",
                  WriteProcedures("import.dbq",
                                  {{"ImportCheckGlobal", 0}, {"PreDbImportCheck", veto}}, {},
                                  "ImportCheckGlobal"));
        Rebuild();
        Run("CREATE TABLE QEL_EXP_2 (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
            "varchar(80), NAME varchar(80), QEL_IMP_STATUS int, QEL_IMP_CHANGED int, "
            "QEL_MARK_FLAG int, QEL_CONFLICT_DESC varchar(255))");
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (10, 'D.DOC', 'Same')");
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (11, 'D.DOC', 'Old')");
        for (const char* row : {"10, 'D.DOC', 'Same'", "11, 'D.DOC', 'New'", "13, 'D.DOC', 'N'"})
            Run(std::string("INSERT INTO QEL_EXP_2 (QELKEY, ENTITY_TYPE, NAME) VALUES (") + row +
                ")");
        INamedMaps* maps = m_session->GetNamedMaps();
        maps->Create("IMP");
        maps->SetValue("IMP", "ALLELEMENTS_Table", "QEL_EXP_2");
        std::remove("errlog.err");
    }
    std::string Rows() {
        return testsupport::QueryRows(
            Admin(), "SELECT QELKEY, QEL_IMP_STATUS, QEL_IMP_CHANGED FROM QEL_EXP_2 ORDER BY 1");
    }
    int Check(VTL_DB_WD* context, const char* argument) {
        return m_session->CallInternalFunction(context, "___ImportCheck", argument, nullptr);
    }
};

TEST_F(ImportCheckConfigured, AVetoBelowMinusTenTakesTheRowsOut) {
    Configure(-11);
    VTL_DB_WD context;
    context.setCU(m_session.p);
    EXPECT_EQ(Check(&context, "IMP"), -11);
    EXPECT_EQ(Rows(), "10,-,0;11,-,0;13,-,0");
    EXPECT_EQ(testsupport::LogMessages(kAsked).size(), 0u);
}

TEST_F(ImportCheckConfigured, MinusTenVetoesNothing) {
    Configure(-10);
    VTL_DB_WD context;
    context.setCU(m_session.p);
    EXPECT_EQ(Check(&context, "IMP -silent"), 0);
    EXPECT_EQ(Rows(), "10,6,1;11,2,1;13,0,1");
    // Status 6 and 2 have the bit 2: ImportCheckGlobal for both, not for the new row.
    EXPECT_EQ(testsupport::LogMessages(kAsked).size(), 2u);
}

TEST_F(ImportCheckConfigured, RecordModeCallsTheGlobalCheckByTheStatusText) {
    Configure(-10);
    struct Case {
        int key;
        std::size_t calls; // ImportCheckGlobal calls so far
    };
    // 6 begins with neither 1 nor 2; 2 does; 0 does not.
    const Case cases[] = {{10, 0}, {11, 1}, {13, 1}};
    for (const Case& c : cases) {
        VTL_DB_WD context;
        importtest::OnStagedRow(*m_session, "QEL_EXP_2", c.key, context);
        EXPECT_EQ(Check(&context, ""), 0) << c.key;
        EXPECT_EQ(testsupport::LogMessages(kAsked).size(), c.calls) << c.key;
    }
}

} // namespace
