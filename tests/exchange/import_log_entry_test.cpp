// The import log entry: its pieces in order, the ones left out with their decoration when
// missing, values written unexpanded, and the log's folder made below IMPORTLOGPATH.
#include "base/ini_file.h"
#include "exchange/import_log_entry.h"
#include "import_fixture.h"
#include "script/qelenv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class ImportLogEntry : public importtest::ImportOnDatabase {
protected:
    ImportLogEntry() : ImportOnDatabase(false) {}
    // The text of the log's only entry after its time prefix.
    static std::string Entry(const std::string& path) {
        const std::string text = testsupport::ReadFile(path);
        const std::size_t start = text.find(" : ");
        return start == std::string::npos ? text : text.substr(start + 3);
    }
};

TEST_F(ImportLogEntry, PiecesInOrderAndMissingOnesLeftOut) {
    m_session->GetEnvironment().put("IMPORTLOGPATH=logs/");
    m_session->GetEnvironment().put("VANTREL_Headline_0=H0");
    m_session->GetEnvironment().put("VANTREL_Headline_2=H2");
    m_session->GetEnvironment().put("FULL_USERNAME=Demo User");
    Map("IMP", {{"ImportPackageFile", "in/pack/VANTREL_Export.ini"}});
    // No Export_Name: no " (...) " piece, but its line break stays.
    testsupport::WriteFile("VANTREL_Export.ini",
                           "[VANTREL_Export]\nExport_Date=2026-12-15\nExport_User=DEMO\n"
                           "Export_Info=100% $(HOME) #TxEXP1100\n"
                           "[AllElements]\nTableName=QEL_EXP_1_0\n");
    IniFile ini("VANTREL_Export.ini", 1);
    EXPECT_EQ(WriteImportLogEntry(*m_session, "imp", ini), 0);
    const std::string user = m_session->GetEnvString("USERID");
    EXPECT_EQ(Entry("logs/log/import.log"),
              "H0 H2\n\t\t" + user +
                  " (Demo User)\n\t\tImport-Info:\n\t\t2026-12-15 DEMO \n\t\t100% $(HOME) "
                  "#TxEXP1100\n\t\tin/pack/VANTREL_Export.ini\n\t\tQEL_EXP_1_0\n\t\t\n");
}

TEST_F(ImportLogEntry, AnIniWithoutEntriesLeavesItsPiecesOut) {
    m_session->GetEnvironment().put("IMPORTLOGPATH=logs/");
    testsupport::WriteFile("empty.ini", "");
    IniFile ini("empty.ini", 1);
    EXPECT_EQ(WriteImportLogEntry(*m_session, "NOMAP", ini), 0);
    const std::string entry = Entry("logs/log/import.log");
    EXPECT_TRUE(entry.ends_with(")\n\t\tImport-Info:\n\t\t\n\t\t\n")) << entry;
}

} // namespace
